/*
 * Runs the order history as a single state value: each operation copies the current state with its
 * changes, replaces it and signals it. Network calls are coroutines that may resume after the
 * object is gone, closed or overtaken, so they check this right after the await, before touching a
 * member. Page fetches are numbered and the newest wins, while line loads are tracked per order
 * number. A refund builds on both: it needs the held lines, sends them under a remembered key,
 * then fetches the page again and reloads the lines of an unfolded order.
 */
#include "presentation/history/history_cubit.h"

#include "core/logging/audit_trail.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/network/network_error_handler.h"
#include "core/network/no_internet_exception.h"
#include "core/network/remote_api_exception.h"
#include "core/utils/uuid_v4.h"
#include "domain/repositories/orders_repository.h"

#include <QPointer>
#include <QStringList>

#include <exception>

namespace {

std::optional<QString> noneWhenEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Same targets, same signature: a repeated refund then reuses its key.
QString signatureOf(const QList<RefundableItemEntity> &targets)
{
    // Ids and quantities in target order, for example "12:2|15:0.5" for two lines. Seventeen
    // significant digits keep any two different doubles apart, so a changed quantity gives a
    // changed signature.
    QStringList parts;
    for (const RefundableItemEntity &target : targets)
        parts << QString::number(target.orderItemId) + u':' + QString::number(target.remainingQuantity, 'g', 17);
    return parts.join(u'|');
}

} // namespace

HistoryCubit::HistoryCubit(OrdersRepository &repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
{
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(searchDelay);
    // The single-shot timer, restarted by setSearch, fires once after the last keystroke. The task
    // is not awaited here, as a QCoro task starts at once and runs on without its handle.
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { fetch(1); });
}

void HistoryCubit::setState(const HistoryState &state)
{
    m_state = state;
    emit stateChanged(m_state);
}

HistoryNotice HistoryCubit::nextNotice(HistoryNoticeCode code, std::optional<QString> message)
{
    return HistoryNotice{++m_noticeSequence, code, std::move(message)};
}

void HistoryCubit::close()
{
    m_searchTimer.stop();
    m_closed = true;
}

QCoro::Task<> HistoryCubit::load()
{
    return fetch(m_state.page);
}

QCoro::Task<> HistoryCubit::goToPage(int page)
{
    if (page < 1 || page > m_state.lastPage)
        return []() -> QCoro::Task<> { co_return; }();
    return fetch(page);
}

void HistoryCubit::setSearch(const QString &text)
{
    if (m_closed)
        return;
    // The text is stored untrimmed, so what was typed stays as it is in the state; fetch trims its
    // own copy.
    setState(m_state.copyWith({.search = text}));
    m_searchTimer.start();
}

QCoro::Task<> HistoryCubit::setStatus(std::optional<QString> refundStatus)
{
    if (m_closed)
        co_return;
    if (refundStatus)
        setState(m_state.copyWith({.filterStatus = refundStatus}));
    else
        setState(m_state.copyWith({.clearStatus = true}));
    co_await fetch(1);
}

QCoro::Task<> HistoryCubit::fetch(int page)
{
    if (m_closed)
        co_return;
    // Each fetch takes the next number. If fetch 4 is still waiting when a search starts fetch 5,
    // the answer to 4 finds 4 != 5 and is dropped, whichever arrives first.
    const int sequence = ++m_fetchSequence;
    setState(m_state.copyWith({.status = RequestStatus::loading, .page = page, .clearErrorMessage = true}));

    const QPointer<HistoryCubit> guard(this);
    OrdersRepository &repository = m_repository;
    const std::optional<QString> search = noneWhenEmpty(m_state.search.trimmed());
    const std::optional<QString> filter = m_state.filterStatus;
    std::optional<OrderHistoryPageEntity> result;
    std::exception_ptr failure;
    // The exception is kept and sorted out below, so one check for a stale call covers success and
    // failure alike. An overtaken failure is still logged but changes no state.
    try {
        result = co_await repository.getOrderHistory(page, search, filter, std::nullopt, std::nullopt, std::nullopt);
    } catch (...) {
        failure = std::current_exception();
        logFailure(lcOrders, "Order history", failure);
    }
    if (!guard || m_closed || sequence != m_fetchSequence)
        co_return;
    if (result) {
        // Read before the patch moves result away; the initialisers run in order, so reading these
        // after pageData would use a moved-from value.
        const int current = result->currentPage;
        const int last = result->lastPage;
        setState(m_state.copyWith({.status = RequestStatus::success, .pageData = std::move(result), .page = current,
                                   .lastPage = last, .clearErrorMessage = true}));
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const NoInternetException &) {
        setState(m_state.copyWith({.status = RequestStatus::noInternet, .clearErrorMessage = true}));
    } catch (const RemoteApiException &error) {
        HistoryStatePatch patch{.status = RequestStatus::failure, .errorMessage = error.message()};
        patch.clearErrorMessage = !error.message().has_value();
        setState(m_state.copyWith(patch));
    } catch (...) {
        // A cut or unreadable answer is no text for the cashier: the screen's own message shows, the
        // detail is in the log.
        setState(m_state.copyWith({.status = NetworkErrorHandler::statusFromError(failure), .clearErrorMessage = true}));
    }
}

// The number is taken by value because the coroutine may outlive the caller's string. Folding
// keeps the loaded lines, so unfolding again asks for nothing; after a failed load the lines are
// absent and unfolding tries again.
QCoro::Task<> HistoryCubit::toggleOrder(QString orderNumber)
{
    if (m_closed)
        co_return;
    QSet<QString> expanded = m_state.expandedOrderNumbers;
    if (expanded.remove(orderNumber)) {
        setState(m_state.copyWith({.expandedOrderNumbers = std::move(expanded)}));
        co_return;
    }
    expanded.insert(orderNumber);
    setState(m_state.copyWith({.expandedOrderNumbers = std::move(expanded)}));
    if (!m_state.refundables.contains(orderNumber) && !m_state.refundableLoading.contains(orderNumber))
        co_await loadRefundable(orderNumber);
}

void HistoryCubit::toggleItem(const QString &orderNumber, int orderItemId)
{
    if (m_closed)
        return;
    QMap<QString, QSet<int>> selected = m_state.selectedItemIds;
    QSet<int> &ids = selected[orderNumber];
    if (!ids.remove(orderItemId))
        ids.insert(orderItemId);
    setState(m_state.copyWith({.selectedItemIds = std::move(selected)}));
}

QCoro::Task<> HistoryCubit::loadRefundable(QString orderNumber)
{
    if (m_closed)
        co_return;
    QSet<QString> loading = m_state.refundableLoading;
    loading.insert(orderNumber);
    QMap<QString, QString> errors = m_state.refundableErrors;
    errors.remove(orderNumber);
    setState(m_state.copyWith({.refundableLoading = std::move(loading), .refundableErrors = std::move(errors)}));

    // The order pointer aims into the state and is read only before the await, since a page fetch
    // may replace the orders meanwhile. An order that is not found there is asked for by its
    // number.
    const OrderHistoryOrderEntity *order = m_state.findOrder(orderNumber);
    const QString reference = order ? order->reference() : orderNumber;
    const QPointer<HistoryCubit> guard(this);
    OrdersRepository &repository = m_repository;
    std::optional<RefundableOrderEntity> result;
    std::optional<QString> errorText;
    try {
        result = co_await repository.getRefundableItems(reference);
    } catch (const NoInternetException &) {
        errorText = QString();
    } catch (const RemoteApiException &error) {
        errorText = error.message().value_or(QString());
        logFailure(lcOrders, "Refundable items", std::current_exception());
    } catch (...) {
        errorText = QString();
        logFailure(lcOrders, "Refundable items", std::current_exception());
    }
    if (!guard || m_closed)
        co_return;
    // Read again after the await. With orders A and B loading together, the copy taken before it
    // would put B back among the loading ones if B had finished first.
    loading = m_state.refundableLoading;
    loading.remove(orderNumber);
    if (result) {
        QMap<QString, RefundableOrderEntity> refundables = m_state.refundables;
        refundables.insert(orderNumber, std::move(*result));
        setState(m_state.copyWith({.refundables = std::move(refundables), .refundableLoading = std::move(loading)}));
        co_return;
    }
    errors = m_state.refundableErrors;
    errors.insert(orderNumber, errorText.value_or(QString()));
    setState(m_state.copyWith({.refundableLoading = std::move(loading), .refundableErrors = std::move(errors)}));
}

QList<RefundableItemEntity> HistoryCubit::refundTargets(bool all, const QString &orderNumber) const
{
    QList<RefundableItemEntity> targets;
    const RefundableOrderEntity *refundable = m_state.refundableOf(orderNumber);
    if (!refundable)
        return targets;
    const QSet<int> selected = m_state.selectedItemIds.value(orderNumber);
    for (const RefundableItemEntity &item : refundable->items)
        if (item.remainingQuantity > 0.0 && (all || selected.contains(item.orderItemId)))
            targets.append(item);
    return targets;
}

QCoro::Task<> HistoryCubit::refundOrder(bool all, QString orderNumber, QString reason)
{
    if (m_closed || m_state.refundingOrderNumber)
        co_return;
    const OrderHistoryOrderEntity *found = m_state.findOrder(orderNumber);
    if (!found || !found->canRefund)
        co_return;
    // Copied out now because the pointer may dangle once a wait lets the state change.
    const QString reference = found->reference();
    const std::optional<int> paymentMethodId = found->paymentMethodId;

    const QPointer<HistoryCubit> guard(this);
    if (!m_state.refundables.contains(orderNumber)) {
        co_await loadRefundable(orderNumber);
        if (!guard || m_closed)
            co_return;
        // Another refund may have started while the lines loaded.
        if (m_state.refundingOrderNumber)
            co_return;
    }
    // Also covers a failed load above: no lines are held then, so the refund ends here, before any
    // key or busy mark is set.
    const QList<RefundableItemEntity> targets = refundTargets(all, orderNumber);
    if (targets.isEmpty())
        co_return;

    const QString signature = signatureOf(targets);
    const auto remembered = m_refundKeys.constFind(orderNumber);
    QString key;
    if (remembered != m_refundKeys.constEnd() && remembered->signature == signature) {
        key = remembered->key;
    } else {
        key = UuidV4::generate();
        m_refundKeys.insert(orderNumber, RefundKey{key, signature});
    }
    // From here every path that ends with a live, open cubit clears this mark again, or no further
    // refund could start.
    setState(m_state.copyWith({.refundingOrderNumber = orderNumber}));

    QList<RefundLineInput> lines;
    for (const RefundableItemEntity &target : targets)
        lines.append(RefundLineInput{target.orderItemId, target.remainingQuantity, true});

    OrdersRepository &repository = m_repository;
    std::exception_ptr failure;
    try {
        co_await repository.recordRefund(key, std::move(lines), reference, paymentMethodId, reason);
    } catch (...) {
        failure = std::current_exception();
        logFailure(lcOrders, "Refund", failure);
    }
    if (!guard || m_closed)
        co_return;

    // The notice and the end of the busy mark go out in one state. Selection, held lines and key
    // stay, so the cashier can repeat the refund at once.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const NoInternetException &) {
            setState(m_state.copyWith({.notice = nextNotice(HistoryNoticeCode::noInternet), .clearRefunding = true}));
        } catch (const RemoteApiException &error) {
            setState(m_state.copyWith(
                {.notice = nextNotice(HistoryNoticeCode::refundFailed, error.message()), .clearRefunding = true}));
        } catch (...) {
            logFailure(lcOrders, "Recording a refund", failure);
            setState(m_state.copyWith({.notice = nextNotice(HistoryNoticeCode::refundFailed, std::nullopt),
                                       .clearRefunding = true}));
        }
        co_return;
    }

    AuditTrail::record(QStringLiteral("refund"), QStringLiteral("order=") + AuditTrail::quoted(reference)
                                                     + (all ? QStringLiteral(" all lines") : QStringLiteral(" selected lines"))
                                                     + QStringLiteral(" reason=") + AuditTrail::quoted(reason));
    // The refund is settled: a later one, even with the same targets, is a new refund and needs a
    // new key.
    m_refundKeys.remove(orderNumber);
    QMap<QString, QSet<int>> selected = m_state.selectedItemIds;
    selected.remove(orderNumber);
    // The held lines carry quantities from before the refund, so they are dropped and loaded
    // afresh below if the card is still unfolded.
    QMap<QString, RefundableOrderEntity> refundables = m_state.refundables;
    refundables.remove(orderNumber);
    setState(m_state.copyWith({.refundables = std::move(refundables),
                               .selectedItemIds = std::move(selected),
                               .notice = nextNotice(HistoryNoticeCode::refundSuccess),
                               .clearRefunding = true}));
    co_await fetch(m_state.page);
    if (!guard || m_closed)
        co_return;
    if (m_state.isExpanded(orderNumber))
        co_await loadRefundable(orderNumber);
}
