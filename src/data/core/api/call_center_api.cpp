/*
 * Reads and answers call-center orders through the shared client. The reads put their argument, if
 * they take one, into the endpoint; the posts build a small JSON body first and move it into the
 * client. No reader is passed, so the data object comes back as Json.
 */
#include "data/core/api/call_center_api.h"

#include "data/core/api/api_client.h"
#include "data/core/api/api_endpoints.h"
#include "data/core/dto/call_center_order_dto.h"

QCoro::Task<BaseApiResponse<Json>> CallCenterApi::getRealtimeSettings()
{
    co_return co_await m_client->getEnvelope(ApiEndpoints::callCenterRealtime);
}

QCoro::Task<BaseApiResponse<Json>> CallCenterApi::getIncoming(QString updatedSince)
{
    co_return co_await m_client->getEnvelope(ApiEndpoints::callCenterIncomingSince(updatedSince));
}

QCoro::Task<BaseApiResponse<Json>> CallCenterApi::getOrder(QString id)
{
    co_return co_await m_client->getEnvelope(ApiEndpoints::callCenterOrder(id));
}

QCoro::Task<BaseApiResponse<Json>> CallCenterApi::acceptOrder(QString id, int version)
{
    Json body = Json::object();
    body["version"] = version;
    co_return co_await m_client->postEnvelope(ApiEndpoints::callCenterAccept(id), std::move(body));
}

QCoro::Task<BaseApiResponse<Json>> CallCenterApi::rejectOrder(QString id, QString reason)
{
    Json body = Json::object();
    // The QString is converted to a JSON value first, while the int version in acceptOrder is
    // assigned directly.
    body["reason"] = JsonRead::fromString(reason);
    co_return co_await m_client->postEnvelope(ApiEndpoints::callCenterReject(id), std::move(body));
}

QCoro::Task<BaseApiResponse<Json>> CallCenterApi::placeOrder(QString idempotencyKey, CallCenterOrderEntity order,
                                                             int paymentMethodId)
{
    Json body = CallCenterPlaceOrderJson::body(idempotencyKey, order, paymentMethodId);
    // Goes to the same bulk endpoint as OrdersApi::placeOrdersBulk.
    co_return co_await m_client->postEnvelope(ApiEndpoints::ordersBulk, std::move(body));
}
