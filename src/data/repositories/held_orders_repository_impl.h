/*
 * Puts held and on-hold orders behind the domain interface as two parallel sets of load, save and
 * delete tasks, with one local data source for the class.
 */
#pragma once

#include "data/datasources/held_orders_local_data_source.h"
#include "domain/repositories/held_orders_repository.h"

#include <memory>

class HeldOrdersRepositoryImpl : public HeldOrdersRepository
{
public:
    explicit HeldOrdersRepositoryImpl(std::shared_ptr<HeldOrdersLocalDataSource> local) : m_local(std::move(local)) {}

    QCoro::Task<QList<HeldOrderEntity>> loadHeldOrders() override;
    QCoro::Task<> saveHeldOrder(HeldOrderEntity order) override;
    QCoro::Task<> deleteHeldOrder(QString id) override;
    QCoro::Task<QList<HeldOrderEntity>> loadOnHoldOrders() override;
    QCoro::Task<> saveOnHoldOrder(HeldOrderEntity order) override;
    QCoro::Task<> deleteOnHoldOrder(QString id) override;

private:
    /* Shared ownership: the data source lives at least as long as this repository. */
    std::shared_ptr<HeldOrdersLocalDataSource> m_local;
};
