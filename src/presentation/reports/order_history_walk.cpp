/*
 * Reads a report's orders, or its revenue per day, through several repository requests at once.
 * OrderHistoryWalk reads page 1 alone to learn the page count, then starts workers that take page
 * numbers from a shared counter; DailyRevenueWalk does the same with the days of a range. Each
 * answer goes into the slot of its page or day, so answers may arrive in any order. Both run()
 * methods await their workers before they look at cancellation or failure. Nothing resets the
 * shared state, so a walk object serves one run().
 */
#include "presentation/reports/order_history_walk.h"

#include "domain/pricing/money.h"
#include "domain/repositories/orders_repository.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

QCoro::Task<OrderHistoryPageEntity> readPage(OrdersRepository &orders, const ReportFilter &query, int page)
{
    return orders.getOrderHistory(page, query.search, query.refundStatus, query.dateFrom, query.dateTo,
                                  query.paymentMethodId);
}

} // namespace

// The workers hold this, never the walk: the walk may be deleted (the panel closed) while requests
// are still on their way.
struct OrderHistoryWalk::Shared
{
    QPointer<OrderHistoryWalk> owner;
    bool cancelled = false;
    std::exception_ptr failure;
    // run() reads page 1 itself, so the workers start at 2.
    int next = 2;
    int last = 1;
    int done = 0;
    // Indexed by page number; slot 0 stays empty.
    std::vector<QList<OrderHistoryOrderEntity>> pages;
};

namespace {

// The shared state and the query are taken by value because the coroutine outlives the call that
// starts it. The repository is only referenced and must outlive the requests.
QCoro::Task<> readPages(std::shared_ptr<OrderHistoryWalk::Shared> shared, OrdersRepository &orders, ReportFilter query)
{
    while (!shared->cancelled && !shared->failure && shared->next <= shared->last) {
        // Nothing is awaited between the check and this increment, so workers on one thread never
        // take the same page. With 6 pages, four workers take 2 to 5 and the first one done takes
        // 6.
        const int page = shared->next++;
        try {
            OrderHistoryPageEntity result = co_await readPage(orders, query, page);
            shared->pages[static_cast<std::size_t>(page)] = std::move(result.orders);
        } catch (...) {
            // The first failure is kept; the other workers finish their request and stop at the
            // loop condition.
            if (!shared->failure)
                shared->failure = std::current_exception();
            co_return;
        }
        ++shared->done;
        // Checked again after the await: the walk may have been deleted or cancelled meanwhile.
        if (shared->owner && !shared->cancelled)
            emit shared->owner->progress(shared->done, shared->last);
    }
}

} // namespace

OrderHistoryWalk::OrderHistoryWalk(OrdersRepository &orders, ReportFilter query, QObject *parent)
    : QObject(parent), m_orders(orders), m_query(std::move(query)), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

OrderHistoryWalk::~OrderHistoryWalk()
{
    m_shared->cancelled = true;
}

void OrderHistoryWalk::cancel()
{
    m_shared->cancelled = true;
}

QCoro::Task<std::optional<QList<OrderHistoryOrderEntity>>> OrderHistoryWalk::run()
{
    // Locals replace the members from here on, since this may be gone after any co_await.
    const std::shared_ptr<Shared> shared = m_shared;
    OrdersRepository &orders = m_orders;
    const ReportFilter query = m_query;

    OrderHistoryPageEntity first = co_await readPage(orders, query, 1);
    if (shared->cancelled)
        co_return std::nullopt;
    // A last page of 0 still counts as one page, so slot 1 exists below.
    shared->last = std::max(1, first.lastPage);
    shared->pages.resize(static_cast<std::size_t>(shared->last) + 1);
    shared->pages[1] = std::move(first.orders);
    shared->done = 1;
    if (shared->owner)
        emit shared->owner->progress(shared->done, shared->last);

    std::vector<QCoro::Task<>> workers;
    // 3 pages start 2 workers, a single page none. QCoro tasks run as soon as they are created, so
    // the requests overlap although they are awaited in turn.
    for (int i = 0; i < std::min(parallelRequests, shared->last - 1); ++i)
        workers.push_back(readPages(shared, orders, query));
    for (QCoro::Task<> &worker : workers)
        co_await std::move(worker);
    // Cancellation goes first: a cancelled walk returns nothing even if a request failed too.
    if (shared->cancelled)
        co_return std::nullopt;
    if (shared->failure)
        std::rethrow_exception(shared->failure);

    QList<OrderHistoryOrderEntity> all;
    QSet<QString> seen;
    for (const QList<OrderHistoryOrderEntity> &page : shared->pages) {
        for (const OrderHistoryOrderEntity &order : page) {
            // Orders without a number can't be compared, so they are all kept.
            if (!order.orderNumber.isEmpty()) {
                if (seen.contains(order.orderNumber))
                    continue;
                seen.insert(order.orderNumber);
            }
            all.append(order);
        }
    }
    co_return all;
}

struct DailyRevenueWalk::Shared
{
    bool cancelled = false;
    std::exception_ptr failure;
    int next = 0;
    QList<DailyRevenue> days;
};

namespace {

QCoro::Task<> readDays(std::shared_ptr<DailyRevenueWalk::Shared> shared, OrdersRepository &orders, ReportFilter query)
{
    while (!shared->cancelled && !shared->failure && shared->next < shared->days.size()) {
        const int index = shared->next++;
        ReportFilter day = query;
        // Both ends are the same day, which narrows the other filters to that day.
        day.dateFrom = shared->days[index].day;
        day.dateTo = shared->days[index].day;
        try {
            const OrderHistoryPageEntity result = co_await readPage(orders, day, 1);
            // "1,234.500" is an amount too: read by the one reader, or the day's bar would be missing.
            shared->days[index].revenue = Money::read(result.summary.totalRevenue).value_or(0.0);
            // A total that can't be read counts as 0.0, but its text is still kept.
            shared->days[index].text = result.summary.totalRevenue;
        } catch (...) {
            if (!shared->failure)
                shared->failure = std::current_exception();
            co_return;
        }
    }
}

} // namespace

DailyRevenueWalk::DailyRevenueWalk(OrdersRepository &orders, ReportFilter query, QObject *parent)
    : QObject(parent), m_orders(orders), m_query(std::move(query)), m_shared(std::make_shared<Shared>())
{
}

DailyRevenueWalk::~DailyRevenueWalk()
{
    m_shared->cancelled = true;
}

void DailyRevenueWalk::cancel()
{
    m_shared->cancelled = true;
}

bool DailyRevenueWalk::applies(const ReportFilter &query)
{
    if (!query.dateFrom || !query.dateTo || *query.dateTo < *query.dateFrom)
        return false;
    // 1 to 31 January is 30 days apart and applies; 1 January to 1 February is 31 and does not.
    return query.dateFrom->daysTo(*query.dateTo) < maxDays;
}

QCoro::Task<std::optional<QList<DailyRevenue>>> DailyRevenueWalk::run()
{
    const std::shared_ptr<Shared> shared = m_shared;
    OrdersRepository &orders = m_orders;
    const ReportFilter query = m_query;
    if (!applies(query))
        co_return std::nullopt;
    // All entries exist before a worker starts, so the list never grows while answers are written
    // into it.
    for (QDate day = *query.dateFrom; day <= *query.dateTo; day = day.addDays(1))
        shared->days.append(DailyRevenue{day, 0.0, QString()});

    std::vector<QCoro::Task<>> workers;
    // With fewer than four days the surplus workers find no index left and end at once.
    for (int i = 0; i < OrderHistoryWalk::parallelRequests; ++i)
        workers.push_back(readDays(shared, orders, query));
    for (QCoro::Task<> &worker : workers)
        co_await std::move(worker);
    if (shared->cancelled)
        co_return std::nullopt;
    if (shared->failure)
        std::rethrow_exception(shared->failure);
    co_return QList<DailyRevenue>(shared->days);
}
