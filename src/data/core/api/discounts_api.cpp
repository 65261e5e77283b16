/*
 * Fetches the discounts through the shared client, which applies DiscountsData::fromJson to the
 * answer.
 */
#include "data/core/api/discounts_api.h"

#include "data/core/api/api_client.h"
#include "data/core/api/api_endpoints.h"

QCoro::Task<BaseApiResponse<DiscountsData>> DiscountsApi::getDiscounts()
{
    co_return co_await m_client->getEnvelope(ApiEndpoints::discounts, &DiscountsData::fromJson);
}
