/*
 * Builds the JSON bodies of the sync requests; a missing cursor becomes an explicit null, an empty
 * id list an empty array.
 */
#include "data/core/dto/sync_requests.h"

Json SyncCatalogRequest::toJson() const
{
    Json body = Json::object();
    body["lastSyncAt"] = lastSyncAt ? JsonRead::fromString(*lastSyncAt) : Json(nullptr);
    return body;
}

Json SyncFavoritesRequest::toJson() const
{
    Json ids = Json::array();
    for (const int id : productIds)
        ids.push_back(id);
    Json body = Json::object();
    body["productIds"] = std::move(ids);
    return body;
}
