#pragma once

#include "domain/entities/call_center_order_entity.h"
#include "domain/entities/call_center_realtime_settings.h"
#include "domain/entities/placed_order_entity.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The call-center orders of this branch. Failures: CallCenterNotFoundException,
// CallCenterConflictException, NoInternetException, RemoteApiException.
class CallCenterOrdersRepository
{
public:
    virtual ~CallCenterOrdersRepository() = default;
    // An empty cursor asks for every waiting order; a cursor for what changed since.
    virtual QCoro::Task<CallCenterIncomingPage> getIncoming(QString updatedSince = {}) = 0;
    virtual QCoro::Task<CallCenterOrderEntity> getOrder(QString id) = 0;
    virtual QCoro::Task<CallCenterOrderEntity> acceptOrder(QString id, int version) = 0;
    virtual QCoro::Task<CallCenterOrderEntity> rejectOrder(QString id, QString reason) = 0;
    // Places the order as a branch order; keeps its e-invoice. None when the backend sent no order back.
    virtual QCoro::Task<std::optional<PlacedOrderEntity>> placeOrder(QString idempotencyKey, CallCenterOrderEntity order,
                                                                     int paymentMethodId) = 0;
    virtual QCoro::Task<CallCenterRealtimeSettings> getRealtimeSettings() = 0;
};
