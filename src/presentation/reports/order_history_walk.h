#pragma once

#include "domain/history/order_history_entities.h"
#include "presentation/reports/daily_revenue.h"
#include "presentation/reports/order_history_state.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class OrdersRepository;

// Reads every page of one filter for the export, a few requests at a time so that the walk takes
// seconds, not minutes, and the screen keeps running between the answers.
class OrderHistoryWalk : public QObject
{
    Q_OBJECT
public:
    static constexpr int parallelRequests = 4;

    OrderHistoryWalk(OrdersRepository &orders, ReportFilter query, QObject *parent = nullptr);
    ~OrderHistoryWalk() override;

    // Every order of the filter in page order, an order met twice (the list moved while it was read)
    // once; none when cancelled. A failed request fails the walk.
    QCoro::Task<std::optional<QList<OrderHistoryOrderEntity>>> run();
    void cancel();

signals:
    // Pages read so far of all pages (known after the first answer).
    void progress(int done, int total);

public:
    // What the requests in flight share; public only for them.
    struct Shared;

private:
    OrdersRepository &m_orders;
    ReportFilter m_query;
    std::shared_ptr<Shared> m_shared;
};

// Revenue per day of a range under the other filters: one summary request per day.
class DailyRevenueWalk : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxDays = 31;

    DailyRevenueWalk(OrdersRepository &orders, ReportFilter query, QObject *parent = nullptr);
    ~DailyRevenueWalk() override;

    // Whether the chart applies: both dates set, at most 31 days apart (inclusive).
    static bool applies(const ReportFilter &query);

    // One entry per day of the query's range, in date order; none when cancelled or not applicable.
    QCoro::Task<std::optional<QList<DailyRevenue>>> run();
    void cancel();

    // What the requests in flight share; public only for them.
    struct Shared;

private:
    OrdersRepository &m_orders;
    ReportFilter m_query;
    std::shared_ptr<Shared> m_shared;
};
