/*
 * Serves the menu catalog from the local store and syncs it with the backend. A load first syncs a
 * stored catalog that lacks variants or channel prices, and falls back on the stored one if that
 * fails.
 */
#pragma once

#include "data/datasources/menu_local_data_source.h"
#include "data/datasources/menu_remote_data_source.h"
#include "domain/repositories/menu_repository.h"

#include <memory>

// Keeps no state: the cursor and the catalog live in the local store.
class MenuRepositoryImpl : public MenuRepository
{
public:
    MenuRepositoryImpl(std::shared_ptr<MenuRemoteDataSource> remote, std::shared_ptr<MenuLocalDataSource> local)
        : m_remote(std::move(remote)), m_local(std::move(local))
    {
    }

    QCoro::Task<bool> hasCachedCatalog() override;
    QCoro::Task<> syncCatalog(bool forceFullSync = false,
                              std::shared_ptr<CatalogSyncProgress> progress = nullptr) override;
    QCoro::Task<MenuCatalogEntity> loadCatalog() override;
    QCoro::Task<MenuCatalogEntity> saveFavorites(QList<int> productIds) override;

private:
    struct StoreState
    {
        bool cached = false;
        bool noVariants = false;
        // Checked only when variants exist: a cached store without them sets noVariants and leaves
        // this false.
        bool noChannelPrices = false;

        // With nothing cached this is false, so loadCatalog() starts no sync.
        bool incomplete() const { return cached && (noVariants || noChannelPrices); }
    };
    QCoro::Task<StoreState> storeState();

    std::shared_ptr<MenuRemoteDataSource> m_remote;
    std::shared_ptr<MenuLocalDataSource> m_local;
};
