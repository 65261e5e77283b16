#pragma once

#include "domain/entities/held_order_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// Parked orders: the saved list (opening one keeps it) and the on-hold list (resuming one removes
// it). Loads list oldest first; failures reach the caller unchanged.
class HeldOrdersRepository
{
public:
    virtual ~HeldOrdersRepository() = default;
    virtual QCoro::Task<QList<HeldOrderEntity>> loadHeldOrders() = 0;
    virtual QCoro::Task<> saveHeldOrder(HeldOrderEntity order) = 0;
    virtual QCoro::Task<> deleteHeldOrder(QString id) = 0;
    virtual QCoro::Task<QList<HeldOrderEntity>> loadOnHoldOrders() = 0;
    virtual QCoro::Task<> saveOnHoldOrder(HeldOrderEntity order) = 0;
    virtual QCoro::Task<> deleteOnHoldOrder(QString id) = 0;
};
