#pragma once

#include "data/core/dto/base_api_response.h"
#include "domain/entities/call_center_order_entity.h"

#include <QCoroTask>
#include <QString>

class ApiClient;

// Call-center endpoints. Data objects are returned as they came; the callers' readers turn them into
// their types.
class CallCenterApi
{
public:
    explicit CallCenterApi(ApiClient &client) : m_client(&client) {}

    QCoro::Task<BaseApiResponse<Json>> getRealtimeSettings();
    // An empty cursor asks for the plain incoming list.
    QCoro::Task<BaseApiResponse<Json>> getIncoming(QString updatedSince);
    QCoro::Task<BaseApiResponse<Json>> getOrder(QString id);
    // Body {"version": version}.
    QCoro::Task<BaseApiResponse<Json>> acceptOrder(QString id, int version);
    // Body {"reason": reason}.
    QCoro::Task<BaseApiResponse<Json>> rejectOrder(QString id, QString reason);
    // The order as a one-element bulk call under the idempotency key, paid with the chosen method.
    QCoro::Task<BaseApiResponse<Json>> placeOrder(QString idempotencyKey, CallCenterOrderEntity order,
                                                  int paymentMethodId);

private:
    ApiClient *m_client;
};
