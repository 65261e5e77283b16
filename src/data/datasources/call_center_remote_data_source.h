/*
 * Abstract call-center calls, covering the incoming list, single orders and their placement.
 * Arguments are taken by value, so a suspended coroutine owns its copies and does not depend on
 * the caller's variables.
 */
#pragma once

#include "domain/entities/call_center_order_entity.h"
#include "domain/entities/call_center_realtime_settings.h"
#include "domain/entities/placed_order_entity.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class CallCenterRemoteDataSource
{
public:
    virtual ~CallCenterRemoteDataSource() = default;
    virtual QCoro::Task<CallCenterRealtimeSettings> getRealtimeSettings() = 0;
    virtual QCoro::Task<CallCenterIncomingPage> getIncoming(QString updatedSince) = 0;
    virtual QCoro::Task<CallCenterOrderEntity> getOrder(QString id) = 0;
    virtual QCoro::Task<CallCenterOrderEntity> acceptOrder(QString id, int version) = 0;
    virtual QCoro::Task<CallCenterOrderEntity> rejectOrder(QString id, QString reason) = 0;
    /* An empty optional means the order was placed but the answer did not include it; failures are
       thrown. */
    virtual QCoro::Task<std::optional<PlacedOrderEntity>> placeOrder(QString idempotencyKey, CallCenterOrderEntity order,
                                                                     int paymentMethodId) = 0;
};
