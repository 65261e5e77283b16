#pragma once

#include "domain/entities/pending_order_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// One queued row as the upload reads it: the order, or why the row cannot be read. A row that
// cannot be read is still reachable through its row id, so it can be marked and stepped over.
struct PendingOrderRow
{
    qint64 rowId = 0;
    int attempts = 0; // the stored count, 0 when that is unreadable too
    std::optional<PendingOrderEntity> order{};
    QString readError{};
};

// The local queue of orders waiting for upload (table "pending_orders").
class PendingOrdersLocalDataSource
{
public:
    virtual ~PendingOrdersLocalDataSource() = default;
    // Replaces a row with the same id or idempotency key.
    virtual QCoro::Task<> upsert(PendingOrderEntity order) = 0;
    // Oldest first; each row read on its own.
    virtual QCoro::Task<QList<PendingOrderRow>> getAll() = 0;
    virtual QCoro::Task<> markAttempt(int attempts, QString id, std::optional<QString> lastError) = 0;
    // Moves a row to `state`, with the reason when one is given (the last one stays otherwise).
    virtual QCoro::Task<> setState(QString id, PendingOrderState state, std::optional<QString> reason) = 0;
    // For a row whose own id may not be readable.
    virtual QCoro::Task<> markRowAttempt(qint64 rowId, int attempts, QString lastError) = 0;
    virtual QCoro::Task<> deleteOrder(QString id) = 0;
    // Orders that wait, for the upload or (refused) for someone to look at them; not those in flight.
    virtual QCoro::Task<int> count() = 0;

    // The journal row of a live send and what its placement prints (none when `printJob` is empty),
    // in one transaction.
    virtual QCoro::Task<> journal(PendingOrderEntity order, QString printJob) = 0;
    // The backend took the live send: its row goes, and its print record learns the order's id.
    virtual QCoro::Task<> settlePlaced(QString idempotencyKey, std::optional<QString> orderId) = 0;
    // Refused for good: the row and its print record go.
    virtual QCoro::Task<> settleRefused(QString idempotencyKey) = 0;
    virtual QCoro::Task<> deletePrint(QString idempotencyKey) = 0;
    // Print records a process that is gone never finished, oldest first.
    virtual QCoro::Task<QList<UnprintedOrderEntity>> missedPrints() = 0;
};
