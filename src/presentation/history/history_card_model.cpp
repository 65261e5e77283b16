/*
 * Turns the history state and one order into a flat set of texts, colours and flags, so the
 * drawing code needs no rules of its own. Two sources can supply the lines: the refundable lines
 * held in the state, which carry a refund mark per line, or the order's own items until those are
 * loaded. The button flags at the end are worked out from the rows and flags set earlier, so the
 * order of the steps matters.
 */
#include "presentation/history/history_card_model.h"

#include "core/localization/money_text.h"
#include "core/localization/s.h"
#include "presentation/history/history_format.h"

namespace {

constexpr QRgb darkBlue = 0xFF1E3A8A, lightBlue = 0xFFDBEAFE;
constexpr QRgb brown = 0xFF92400E, lightAmber = 0xFFFEF3C7;
constexpr QRgb darkGreen = 0xFF166534, lightGreen = 0xFFDCFCE7;
constexpr QRgb darkGrey = 0xFF374151, lightGrey = 0xFFF3F4F6;
constexpr QRgb green = 0xFF16A34A, amber = 0xFFD97706, grey = 0xFF6B7280;

QString itemsLabel(int count)
{
    return count == 1 ? S::historyOneItem() : S::historyMetaItems(QString::number(count));
}

QString remainingLabel(qsizetype count)
{
    return count == 1 ? S::historyOneItemRemaining() : S::historyManyItemsRemaining(QString::number(count));
}

// The catalogue's texts name history's currency ("JD") themselves; with a shop currency set the
// amount carries the symbol and the texts without a currency name are used.
QString refundedCaption(const QString &amount)
{
    return MoneyText::shopCurrency() ? S::historyAmountRefundedMoney(formatHistoryAmount(amount))
                                     : S::historyAmountRefunded(formatHistoryAmount(amount));
}

QString partialBanner(const QString &amount, const QString &remaining)
{
    return MoneyText::shopCurrency() ? S::historyPartialBannerMoney(formatHistoryAmount(amount), remaining)
                                     : S::historyPartialBanner(formatHistoryAmount(amount), remaining);
}

QString partialAmount(const QString &amount)
{
    return MoneyText::shopCurrency() ? S::historyPartialAmountMoney(formatHistoryAmount(amount))
                                     : S::historyPartialAmount(formatHistoryAmount(amount));
}

QString remainingSummary(const QString &label, const QString &amount)
{
    return MoneyText::shopCurrency() ? S::historyRemainingSummaryMoney(label, formatHistoryAmount(amount))
                                     : S::historyRemainingSummary(label, formatHistoryAmount(amount));
}

} // namespace

// The first match wins, and refunds are tested before the status: an order with status "completed"
// that is partly refunded gets the partial badge. An empty status counts as completed, and a
// status not listed here is shown unchanged, in grey.
HistoryBadge HistoryCardModel::badgeOf(const OrderHistoryOrderEntity &order)
{
    if (order.isFullyRefunded())
        return {S::reportsStatusRefunded(), darkBlue, lightBlue};
    if (order.isPartiallyRefunded())
        return {S::historyPartialBadge(), brown, lightAmber};
    if (order.status == QLatin1String("completed") || order.status.isEmpty())
        return {S::reportsStatusCompleted(), darkGreen, lightGreen};
    if (order.status == QLatin1String("cancelled"))
        return {S::reportsStatusCancelled(), darkGrey, lightGrey};
    if (order.status == QLatin1String("draft"))
        return {S::reportsStatusDraft(), darkGrey, lightGrey};
    return {order.status, darkGrey, lightGrey};
}

HistoryCardModel HistoryCardModel::build(const HistoryState &state, const OrderHistoryOrderEntity &order, bool printing)
{
    HistoryCardModel m;
    const QString &number = order.orderNumber;
    m.orderNumber = number;
    m.expanded = state.isExpanded(number);
    // A refund running on another order leaves this card usable; with no refund running the
    // optional is empty and equals no order number.
    m.busy = printing || state.refundingOrderNumber == number;
    m.fullyRefunded = order.isFullyRefunded();
    m.partial = order.isPartiallyRefunded();
    m.badge = badgeOf(order);
    QStringList meta;
    if (order.paymentMethod)
        meta << *order.paymentMethod;
    meta << itemsLabel(order.totalItems);
    m.meta = meta.join(QStringLiteral("  ·  "));
    m.totalPrice = order.totalPrice;
    if (m.fullyRefunded) {
        m.caption = S::historyFullyRefunded();
        m.captionColor = green;
    } else if (m.partial) {
        m.caption = refundedCaption(order.refundedAmount);
        m.captionColor = amber;
    } else {
        m.caption = S::historyQtyTotal(formatHistoryQty(order.totalQuantity));
        m.captionColor = grey;
    }

    const RefundableOrderEntity *refundable = state.refundableOf(number);
    // Counted only once the refundable lines are held.
    const qsizetype remaining = refundable ? refundable->remainingCount() : 0;
    if (m.partial) {
        m.banner = refundable ? partialBanner(order.refundedAmount, remainingLabel(remaining))
                             : partialAmount(order.refundedAmount);
    }
    // Lines already held win over a running reload or a failed one, so the card keeps its table
    // instead of a spinner or an error.
    m.loadingLines = !refundable && state.refundableLoading.contains(number);
    if (!refundable && state.refundableErrors.contains(number)) {
        // The cubit stores an empty text for a failure that brought no message; the general
        // failure text stands in for it.
        const QString error = state.refundableErrors.value(number);
        m.linesError = error.isEmpty() ? S::historyRefundableFailure() : error;
    }

    // Takes the best count at hand: held refundable lines, else the order's items, else its stated
    // total. With no lines held, no items and totalItems 3, the count is 3 and the refund column
    // can show before a single row exists.
    const qsizetype lineCount = refundable && !refundable->items.isEmpty() ? refundable->items.size()
                                : !order.items.isEmpty()                  ? order.items.size()
                                                                          : order.totalItems;
    // With a single line, refunding the selection would equal refunding everything, so selection
    // is offered from two lines up.
    m.canSelectLines = order.canRefund && lineCount > 1;
    const QSet<int> selected = state.selectedItemIds.value(number);
    if (refundable) {
        int position = 0;
        for (const RefundableItemEntity &item : refundable->items) {
            HistoryLineRow row{++position,
                               item.productName,
                               formatHistoryAmount(item.unitPrice),
                               formatHistoryQty(item.quantity),
                               formatHistoryAmount(item.totalAfterTax),
                               item.orderItemId,
                               item.isRefunded(),
                               false,
                               selected.contains(item.orderItemId)};
            row.selectable = m.canSelectLines && !row.refunded;
            m.lines.append(row);
        }
    } else {
        // The order's own items say nothing here about refunds per line, so a row is marked
        // refunded only when the whole order is. An item without an id can be neither selected nor
        // offered for selection.
        int position = 0;
        for (const OrderHistoryItemEntity &item : order.items) {
            HistoryLineRow row{++position,
                               item.itemName,
                               formatHistoryAmount(item.itemPrice),
                               formatHistoryQty(item.itemQuantity),
                               formatHistoryAmount(item.itemSubtotal),
                               item.orderItemId,
                               m.fullyRefunded,
                               false,
                               item.orderItemId && selected.contains(*item.orderItemId)};
            row.selectable = m.canSelectLines && !row.refunded && item.orderItemId.has_value();
            m.lines.append(row);
        }
    }
    bool anyRefunded = false;
    for (const HistoryLineRow &row : m.lines)
        anyRefunded = anyRefunded || row.refunded;
    // A refunded line needs the column for its mark even when nothing can be selected, as with a
    // one-line order.
    m.showRefundColumn = m.canSelectLines || anyRefunded;

    if (m.partial) {
        // Held lines supply both the count and the amount still refundable; until they arrive the
        // label counts the order's total items and the amount comes from the order itself.
        const QString label = refundable ? remainingLabel(remaining) : itemsLabel(order.totalItems);
        m.footerAmount = refundable ? refundable->refundableAmount : order.refundableAmount;
        m.footerSummary = remainingSummary(label, m.footerAmount);
        m.footerAmountLabel = S::historyRemainingLabel();
        m.printText = S::historyPrint();
        m.refundAllText = S::historyRefundRemaining();
    } else {
        m.footerAmount = order.totalPrice;
        m.footerSummary = order.totalItems == 1
            ? S::historyOneItemQty(formatHistoryQty(order.totalQuantity))
            : S::historyItemsQty(QString::number(order.totalItems), formatHistoryQty(order.totalQuantity));
        m.footerAmountLabel = S::historyTotalLabel();
        m.printText = S::historyReprint();
        m.refundAllText = S::historyRefundAll();
    }
    m.printEnabled = !m.busy;
    m.showRefundSelected = m.canSelectLines;
    m.showRefundAll = order.canRefund;
    // Without held lines both refund buttons stay disabled even if the order may be refunded; they
    // can still be visible, since visibility does not ask for the lines.
    const bool refundable_ = order.canRefund && refundable && !m.busy;
    // A selection can outlast the refund of its line, so a selected row counts only while it is
    // not refunded.
    bool selectedStillRefundable = false;
    for (const HistoryLineRow &row : m.lines)
        selectedStillRefundable = selectedStillRefundable || (row.selected && !row.refunded && refundable);
    m.refundSelectedEnabled = refundable_ && selectedStillRefundable;
    m.refundAllEnabled = refundable_ && remaining > 0;
    return m;
}
