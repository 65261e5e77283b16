/*
 * Turns parked orders into the texts of the items table and decides which order counts as
 * selected. heldOrderRows builds each row from heldOrderItemText and heldOrderMoneyText; the
 * functions work only on their arguments and keep no state.
 */
#include "presentation/held_orders/held_order_view.h"

#include "core/localization/money_text.h"

QString heldOrderMoneyText(double amount)
{
    return MoneyText::format(amount, MoneyText::Style::plain3);
}

QString heldOrderItemText(const CartLineEntity &line, const QString &language)
{
    QString text = line.orderName(language);
    if (!line.toppings.isEmpty()) {
        // The label is optional even for a line with toppings; without one the separator is left
        // out too.
        if (const std::optional<QString> toppings = line.toppingsLabel(language))
            text += u" \u00B7 " + *toppings;
    }
    if (line.channelSlug && !line.channelSlug->isEmpty())
        text += QStringLiteral(" (") + *line.channelSlug + u')';
    return text;
}

QList<HeldOrderRow> heldOrderRows(const HeldOrderEntity &order, const QString &language)
{
    QList<HeldOrderRow> rows;
    rows.reserve(order.lines.size());
    for (qsizetype i = 0; i < order.lines.size(); ++i) {
        const CartLineEntity &line = order.lines.at(i);
        // A unit price of 2.5 and a quantity of 3 give "2.500", "3" and "7.500".
        rows.append(HeldOrderRow{QString::number(i + 1), heldOrderItemText(line, language),
                                 heldOrderMoneyText(line.unitPrice), QString::number(line.quantity),
                                 heldOrderMoneyText(line.unitPrice * line.quantity)});
    }
    return rows;
}

std::optional<qsizetype> selectedHeldOrderIndex(const QList<HeldOrderEntity> &orders,
                                                const std::optional<QString> &rememberedId)
{
    if (orders.isEmpty())
        return std::nullopt;
    // The id of an order that has since left the list matches nothing and falls through to index
    // 0.
    if (rememberedId) {
        for (qsizetype i = 0; i < orders.size(); ++i) {
            if (orders.at(i).id == *rememberedId)
                return i;
        }
    }
    return 0;
}
