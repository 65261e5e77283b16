#pragma once

#include "data/core/dto/base_api_response.h"
#include "data/core/dto/sync_catalog_data.h"
#include "data/core/dto/sync_favorites_data.h"
#include "data/core/dto/sync_requests.h"

#include "domain/catalog/catalog_sync_progress.h"

#include <QCoroTask>

#include <memory>

class ApiClient;

// Catalog and favorites sync.
class SyncApi
{
public:
    explicit SyncApi(ApiClient &client) : m_client(&client) {}

    // POST "/sync/catalog". The answer is read off the event-loop thread, its products as they are
    // parsed. Throws DecodingException for a value of the wrong JSON type anywhere in the data.
    // `progress` follows the download; the answer carries it on to the store that writes it.
    QCoro::Task<BaseApiResponse<SyncCatalogData>> syncCatalog(SyncCatalogRequest request,
                                                              std::shared_ptr<CatalogSyncProgress> progress = nullptr);
    // POST "/sync/favorites".
    QCoro::Task<BaseApiResponse<SyncFavoritesData>> syncFavorites(SyncFavoritesRequest request);

    // The same calls with any body, the data object returned as it came.
    QCoro::Task<BaseApiResponse<Json>> syncCatalog(Json body);
    QCoro::Task<BaseApiResponse<Json>> syncFavorites(Json body);

private:
    ApiClient *m_client;
};
