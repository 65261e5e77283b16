/*
 * Passes held and on-hold orders to the local store, each kind through its own load, save and
 * delete calls. The methods are not coroutines: arguments are moved into the store's call, and a
 * failure in its task reaches whoever awaits it.
 */
#include "data/repositories/held_orders_repository_impl.h"

// Straight forwarding: the store's tasks are handed back as they are.

QCoro::Task<QList<HeldOrderEntity>> HeldOrdersRepositoryImpl::loadHeldOrders()
{
    return m_local->getAll();
}

QCoro::Task<> HeldOrdersRepositoryImpl::saveHeldOrder(HeldOrderEntity order)
{
    return m_local->upsert(std::move(order));
}

QCoro::Task<> HeldOrdersRepositoryImpl::deleteHeldOrder(QString id)
{
    return m_local->deleteOrder(std::move(id));
}

QCoro::Task<QList<HeldOrderEntity>> HeldOrdersRepositoryImpl::loadOnHoldOrders()
{
    return m_local->getAllOnHold();
}

QCoro::Task<> HeldOrdersRepositoryImpl::saveOnHoldOrder(HeldOrderEntity order)
{
    return m_local->upsertOnHold(std::move(order));
}

QCoro::Task<> HeldOrdersRepositoryImpl::deleteOnHoldOrder(QString id)
{
    return m_local->deleteOnHold(std::move(id));
}
