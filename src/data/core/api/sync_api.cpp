#include "data/core/api/sync_api.h"

#include "data/core/api/api_client.h"
#include "data/core/api/api_endpoints.h"
#include "data/core/dto/sync_background.h"
#include "data/core/dto/sync_catalog_stream_decoder.h"

#include <memory>
#include <utility>

QCoro::Task<BaseApiResponse<SyncCatalogData>> SyncApi::syncCatalog(SyncCatalogRequest request,
                                                                  std::shared_ptr<CatalogSyncProgress> progress)
{
    // Tasks are made before they are awaited: GCC 12 mishandles temporaries inside a co_await expression.
    HttpProgress received;
    if (progress)
        received = [progress](qint64 bytes, qint64 total) { progress->downloading(bytes, total); };
    QCoro::Task<HttpResponse> sending = m_client->post(ApiEndpoints::syncCatalog, request.toJson(), std::move(received));
    HttpResponse response = co_await std::move(sending);
    if (progress)
        progress->reading();
    // A large answer's products are still being read when this returns; the store writes them as they come.
    auto decode = [body = std::move(response.body)]() mutable {
        return SyncCatalogStreamDecoder::start(std::move(body));
    };
    QCoro::Task<SyncCatalogStream> decoding = SyncBackground::run(std::move(decode));
    SyncCatalogStream stream = co_await std::move(decoding);
    // Unless the answer's data is handed on, its products go unwritten and their reader may stop.
    struct StopUnusedFeed
    {
        std::shared_ptr<SyncProductFeed> feed;
        ~StopUnusedFeed()
        {
            if (feed)
                feed->abandon();
        }
    } unused{stream.feed};
    // What is left is small: the client reads it like any answer (update announcement, envelope).
    QCoro::Task<BaseApiResponse<Json>> reading = m_client->decodeEnvelope(std::move(stream.remainder));
    const BaseApiResponse<Json> envelope = co_await std::move(reading);
    if (stream.failure)
        std::rethrow_exception(stream.failure);
    BaseApiResponse<SyncCatalogData> result = envelope.mapData(&SyncCatalogData::fromJson);
    if (result.data) {
        result.data->products.created = std::move(stream.created);
        result.data->products.updated = std::move(stream.updated);
        result.data->productFeed = std::exchange(unused.feed, nullptr);
        result.data->progress = std::move(progress);
    }
    co_return result;
}

QCoro::Task<BaseApiResponse<SyncFavoritesData>> SyncApi::syncFavorites(SyncFavoritesRequest request)
{
    QCoro::Task<BaseApiResponse<SyncFavoritesData>> sending =
        m_client->postEnvelope(ApiEndpoints::syncFavorites, request.toJson(), &SyncFavoritesData::fromJson);
    co_return co_await std::move(sending);
}

QCoro::Task<BaseApiResponse<Json>> SyncApi::syncCatalog(Json body)
{
    co_return co_await m_client->postEnvelope(ApiEndpoints::syncCatalog, std::move(body));
}

QCoro::Task<BaseApiResponse<Json>> SyncApi::syncFavorites(Json body)
{
    co_return co_await m_client->postEnvelope(ApiEndpoints::syncFavorites, std::move(body));
}
