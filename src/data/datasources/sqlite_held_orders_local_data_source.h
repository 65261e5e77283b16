/*
 * Declares the SQLite store behind two separate lists of held orders. Each public override passes
 * its table to one of three private helpers, so both lists share a single implementation.
 */
#pragma once

#include "data/datasources/held_orders_local_data_source.h"

class AppDatabase;

class SqliteHeldOrdersLocalDataSource : public HeldOrdersLocalDataSource
{
public:
    explicit SqliteHeldOrdersLocalDataSource(AppDatabase &database) : m_database(database) {}

    QCoro::Task<QList<HeldOrderEntity>> getAll() override;
    QCoro::Task<> upsert(HeldOrderEntity order) override;
    QCoro::Task<> deleteOrder(QString id) override;
    QCoro::Task<QList<HeldOrderEntity>> getAllOnHold() override;
    QCoro::Task<> upsertOnHold(HeldOrderEntity order) override;
    QCoro::Task<> deleteOnHold(QString id) override;

private:
    enum class Table { saved, onHold };

    QCoro::Task<QList<HeldOrderEntity>> readAll(Table table);
    QCoro::Task<> write(Table table, HeldOrderEntity order);
    QCoro::Task<> remove(Table table, QString id);

    /* Held by reference and not owned, so it must outlive this object. */
    AppDatabase &m_database;
};
