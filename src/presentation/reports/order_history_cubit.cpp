/*
 * Keeps the order history's filters, page and load status in one state and fetches again when they
 * change. A setter replaces the state first and then starts a fetch, which reads its query from
 * that state; the search text waits for the timer, while the other filters go to page 1 at once. A
 * fetch reports loading, then the page or the kind of failure, through stateChanged. The
 * coroutines check after their await that the object still lives and is not closed.
 */
#include "presentation/reports/order_history_cubit.h"

#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/network/network_error_handler.h"
#include "core/network/no_internet_exception.h"
#include "core/network/remote_api_exception.h"
#include "core/utils/launch_task.h"
#include "domain/repositories/orders_repository.h"
#include "domain/repositories/payment_methods_repository.h"
#include "presentation/auth/request_failure.h"
#include "presentation/reports/report_formats.h"

#include <QPointer>
#include <QTimer>

#include <exception>

OrderHistoryCubit::OrderHistoryCubit(PaymentMethodsRepository &paymentMethods, OrdersRepository &orders, QObject *parent)
    : QObject(parent), m_paymentMethods(paymentMethods), m_orders(orders), m_searchTimer(new QTimer(this))
{
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(searchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &OrderHistoryCubit::fetchFirstPage);
}

OrderHistoryCubit::~OrderHistoryCubit() = default;

void OrderHistoryCubit::setState(const OrderHistoryState &state)
{
    m_state = state;
    emit stateChanged(m_state);
}

void OrderHistoryCubit::load()
{
    if (m_closed)
        return;
    launchTask(loadPaymentMethods());
    launchTask(fetch(m_state.page));
}

void OrderHistoryCubit::goToPage(int page)
{
    if (m_closed || page < 1 || page > m_state.lastPage)
        return;
    launchTask(fetch(page));
}

void OrderHistoryCubit::setSearch(const QString &text)
{
    if (m_closed)
        return;
    setState(m_state.copyWith({.search = text}));
    // start() restarts a running timer: edits at 0, 200 and 300 ms lead to one fetch at 650 ms.
    m_searchTimer->start();
}

void OrderHistoryCubit::setStatus(const std::optional<QString> &refundStatus)
{
    if (m_closed)
        return;
    // A null status is passed on as the clear flag, which removes the filter; the setters below do
    // the same.
    setState(m_state.copyWith({.filterStatus = refundStatus, .clearStatus = !refundStatus}));
    fetchFirstPage();
}

void OrderHistoryCubit::setPaymentMethod(const std::optional<int> &id)
{
    if (m_closed)
        return;
    setState(m_state.copyWith({.paymentMethodId = id, .clearPaymentMethod = !id}));
    fetchFirstPage();
}

void OrderHistoryCubit::setDateFrom(const std::optional<QDate> &date)
{
    if (m_closed)
        return;
    setState(m_state.copyWith({.dateFrom = date, .clearDateFrom = !date}));
    fetchFirstPage();
}

void OrderHistoryCubit::setDateTo(const std::optional<QDate> &date)
{
    if (m_closed)
        return;
    setState(m_state.copyWith({.dateTo = date, .clearDateTo = !date}));
    fetchFirstPage();
}

void OrderHistoryCubit::close()
{
    m_searchTimer->stop();
    // From here on load() and the setters return early, and tasks still waiting drop their
    // results.
    m_closed = true;
}

void OrderHistoryCubit::fetchFirstPage()
{
    if (!m_closed)
        launchTask(fetch(1));
}

QCoro::Task<> OrderHistoryCubit::loadPaymentMethods()
{
    // Taken before the await, after which this object may be gone.
    const QPointer<OrderHistoryCubit> guard(this);
    PaymentMethodsRepository &repository = m_paymentMethods;
    QList<PaymentMethodEntity> methods;
    try {
        methods = co_await repository.getPaymentMethods();
    } catch (...) {
        // The filter then offers "All" only.
        logFailure(lcOrders, "Loading the reports' payment methods", std::current_exception());
        co_return;
    }
    if (!guard || guard->m_closed)
        co_return;
    setState(m_state.copyWith({.paymentMethods = ReportFormat::filterPaymentMethods(methods)}));
}

QCoro::Task<> OrderHistoryCubit::fetch(int page)
{
    // Fetches 1 and 2 may finish in either order; when 1 resumes, the counter holds 2 and its
    // result is dropped.
    const quint64 sequence = ++m_fetchSequence;
    setState(m_state.copyWith({.status = RequestStatus::loading, .page = page, .clearErrorMessage = true}));

    const QPointer<OrderHistoryCubit> guard(this);
    const ReportFilter query = m_state.query();
    OrdersRepository &repository = m_orders;
    std::optional<OrderHistoryPageEntity> result;
    std::exception_ptr failure;
    try {
        result = co_await repository.getOrderHistory(page, query.search, query.refundStatus, query.dateFrom,
                                                     query.dateTo, query.paymentMethodId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The guard comes first because the other checks read members. A superseded fetch ends here,
    // so its failure is neither logged nor shown.
    if (!guard || guard->m_closed || guard->m_fetchSequence != sequence)
        co_return;
    if (result) {
        // Read out before result is moved into the state.
        const int current = result->currentPage;
        const int last = result->lastPage;
        setState(m_state.copyWith({.status = RequestStatus::success, .pageData = std::move(result), .page = current,
                                   .lastPage = last, .clearErrorMessage = true}));
        co_return;
    }
    logFailure(lcOrders, "Loading a reports page", failure);
    try {
        // Rethrown to pick the status by exception type, from the specific to the general.
        std::rethrow_exception(failure);
    } catch (const NoInternetException &) {
        setState(m_state.copyWith({.status = RequestStatus::noInternet, .clearErrorMessage = true}));
    } catch (const RemoteApiException &error) {
        setState(m_state.copyWith({.status = RequestStatus::failure, .errorMessage = error.message(),
                                   .clearErrorMessage = !error.message()}));
    } catch (...) {
        setState(m_state.copyWith({.status = NetworkErrorHandler::statusFromError(failure),
                                   .errorMessage = failureText(failure)}));
    }
}
