#include "data/core/api/sync_api.h"

#include "data/core/api/api_client.h"
#include "data/core/api/api_endpoints.h"

QCoro::Task<BaseApiResponse<Json>> SyncApi::syncCatalog(Json body)
{
    co_return co_await m_client->postEnvelope(ApiEndpoints::syncCatalog, std::move(body));
}

QCoro::Task<BaseApiResponse<Json>> SyncApi::syncFavorites(Json body)
{
    co_return co_await m_client->postEnvelope(ApiEndpoints::syncFavorites, std::move(body));
}
