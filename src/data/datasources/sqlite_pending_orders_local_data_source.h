/*
 * Declares the pending orders store backed by an AppDatabase. Orders are addressed by text: the
 * attempt, state and delete calls take an id, and the journal, settle and print calls take an
 * idempotency key, while markRowAttempt goes by numeric row id. Results arrive through QCoro
 * tasks.
 */
#pragma once

#include "data/datasources/pending_orders_local_data_source.h"

class AppDatabase;

class SqlitePendingOrdersLocalDataSource : public PendingOrdersLocalDataSource
{
public:
    explicit SqlitePendingOrdersLocalDataSource(AppDatabase &database) : m_database(database) {}

    QCoro::Task<> upsert(PendingOrderEntity order) override;
    QCoro::Task<QList<PendingOrderRow>> getAll() override;
    QCoro::Task<> markAttempt(int attempts, QString id, std::optional<QString> lastError) override;
    QCoro::Task<> setState(QString id, PendingOrderState state, std::optional<QString> reason) override;
    QCoro::Task<> markRowAttempt(qint64 rowId, int attempts, QString lastError) override;
    QCoro::Task<> deleteOrder(QString id) override;
    QCoro::Task<int> count() override;
    QCoro::Task<> journal(PendingOrderEntity order, QString printJob) override;
    QCoro::Task<> settlePlaced(QString idempotencyKey, std::optional<QString> orderId) override;
    QCoro::Task<> settleRefused(QString idempotencyKey) override;
    QCoro::Task<> deletePrint(QString idempotencyKey) override;
    QCoro::Task<QList<UnprintedOrderEntity>> missedPrints() override;

private:
    /* Held by reference and not owned, so the database must outlive this object. */
    AppDatabase &m_database;
};
