#pragma once

#include "domain/entities/held_order_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The two lists of parked orders: saved ("held_orders") and on hold ("on_hold_orders"). Reads
// list oldest first; one unreadable row fails the whole read.
class HeldOrdersLocalDataSource
{
public:
    virtual ~HeldOrdersLocalDataSource() = default;
    virtual QCoro::Task<QList<HeldOrderEntity>> getAll() = 0;
    // Replaces an order with the same id.
    virtual QCoro::Task<> upsert(HeldOrderEntity order) = 0;
    // Deleting an absent id is no error.
    virtual QCoro::Task<> deleteOrder(QString id) = 0;
    virtual QCoro::Task<QList<HeldOrderEntity>> getAllOnHold() = 0;
    virtual QCoro::Task<> upsertOnHold(HeldOrderEntity order) = 0;
    virtual QCoro::Task<> deleteOnHold(QString id) = 0;
};
