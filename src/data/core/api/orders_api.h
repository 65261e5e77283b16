#pragma once

#include "data/core/api/api_endpoints.h"
#include "data/core/dto/base_api_response.h"

#include <QCoroTask>

class ApiClient;

// Order placement, history and refunds. Data objects are returned as they came; the callers' readers
// turn them into their types.
class OrdersApi
{
public:
    explicit OrdersApi(ApiClient &client) : m_client(&client) {}

    // Body: {"orders": [...]}.
    QCoro::Task<BaseApiResponse<Json>> placeOrdersBulk(Json body);
    QCoro::Task<BaseApiResponse<Json>> getOrderHistory(OrderHistoryQuery query);
    QCoro::Task<BaseApiResponse<Json>> getRefundableItems(QString orderReference);
    QCoro::Task<BaseApiResponse<Json>> recordRefund(QString orderReference, Json body);

private:
    ApiClient *m_client;
};
