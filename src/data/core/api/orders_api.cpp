/*
 * Sends order placements and refunds with bodies the caller has already built, and fetches order
 * history and refundable items. Bodies are moved on unchecked, so their shape is the caller's
 * responsibility; the order reference travels in the endpoint.
 */
#include "data/core/api/orders_api.h"

#include "data/core/api/api_client.h"

QCoro::Task<BaseApiResponse<Json>> OrdersApi::placeOrdersBulk(Json body)
{
    co_return co_await m_client->postEnvelope(ApiEndpoints::ordersBulk, std::move(body));
}

QCoro::Task<BaseApiResponse<Json>> OrdersApi::getOrderHistory(OrderHistoryQuery query)
{
    co_return co_await m_client->getEnvelope(ApiEndpoints::orderHistory(query));
}

QCoro::Task<BaseApiResponse<Json>> OrdersApi::getRefundableItems(QString orderReference)
{
    co_return co_await m_client->getEnvelope(ApiEndpoints::refundableItems(orderReference));
}

QCoro::Task<BaseApiResponse<Json>> OrdersApi::recordRefund(QString orderReference, Json body)
{
    co_return co_await m_client->postEnvelope(ApiEndpoints::refunds(orderReference), std::move(body));
}
