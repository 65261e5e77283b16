#pragma once

#include "domain/catalog/catalog_sync_progress.h"
#include "domain/catalog/menu_catalog_entity.h"

#include <QCoroTask>
#include <QList>

#include <memory>

// The branch's catalog: kept locally, brought up to date from the backend on demand.
class MenuRepository
{
public:
    virtual ~MenuRepository() = default;

    // Whether a catalog is stored (at least one category and one product).
    virtual QCoro::Task<bool> hasCachedCatalog() = 0;
    // One sync with the backend: a full one when forced or when the store lacks a catalog, variants or
    // channel prices, else the changes since the stored cursor. Fails with NoInternetException,
    // RemoteApiException, DecodingException or a database error; the cursor then stays as it was.
    // `progress`, when given, follows the download and the writing.
    virtual QCoro::Task<> syncCatalog(bool forceFullSync = false,
                                      std::shared_ptr<CatalogSyncProgress> progress = nullptr) = 0;
    // The stored catalog for the order screen. A store written before variants and channel prices were
    // kept is first synced fully; that sync's failure is ignored. An empty store gives an empty catalog.
    virtual QCoro::Task<MenuCatalogEntity> loadCatalog() = 0;
    // Sends the favourites, syncs fully, keeps the favourites in exactly this order and returns the
    // catalog; any failure ends it.
    virtual QCoro::Task<MenuCatalogEntity> saveFavorites(QList<int> productIds) = 0;
};
