#include "data/repositories/menu_repository_impl.h"

#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/utils/heap_release.h"
#include "data/core/dto/sync_background.h"

QCoro::Task<bool> MenuRepositoryImpl::hasCachedCatalog()
{
    return m_local->hasCachedCatalog();
}

QCoro::Task<MenuRepositoryImpl::StoreState> MenuRepositoryImpl::storeState()
{
    StoreState state;
    state.cached = co_await m_local->hasCachedCatalog();
    if (state.cached) {
        const bool hasVariants = co_await m_local->hasProductVariants();
        state.noVariants = !hasVariants;
    }
    if (state.cached && !state.noVariants) {
        const bool hasChannelPrices = co_await m_local->hasProductChannelPrices();
        state.noChannelPrices = !hasChannelPrices;
    }
    co_return state;
}

QCoro::Task<> MenuRepositoryImpl::syncCatalog(bool forceFullSync, std::shared_ptr<CatalogSyncProgress> progress)
{
    const StoreState state = co_await storeState();
    std::optional<QString> cursor;
    if (!forceFullSync && state.cached && !state.noVariants && !state.noChannelPrices)
        cursor = co_await m_local->getLastSyncAt();
    QCoro::Task<> syncing = m_remote->syncCatalog(cursor, std::move(progress));
    co_await std::move(syncing);
    // A full answer leaves tens of megabytes freed but still held by the allocator.
    QCoro::Task<int> releasing = SyncBackground::run([] {
        releaseFreedHeap();
        return 0;
    });
    co_await std::move(releasing);
}

QCoro::Task<MenuCatalogEntity> MenuRepositoryImpl::loadCatalog()
{
    const StoreState state = co_await storeState();
    if (state.incomplete()) {
        try {
            co_await syncCatalog();
        } catch (...) {
            // The catalog already stored is still good enough to sell from.
            logFailure(lcSync, "Completing the stored catalog", std::current_exception());
        }
    }
    MenuCatalogModel model = co_await m_local->getCatalog();
    // 20,000 products take a while to turn into entities, and as long to free: not on the UI thread.
    auto convert = [model = std::move(model)]() mutable {
        MenuCatalogEntity entity = MenuCatalogModel::takeEntity(std::move(model));
        releaseFreedHeap();
        return entity;
    };
    QCoro::Task<MenuCatalogEntity> converting = SyncBackground::run(std::move(convert));
    co_return co_await std::move(converting);
}

QCoro::Task<MenuCatalogEntity> MenuRepositoryImpl::saveFavorites(QList<int> productIds)
{
    // Tasks are made before they are awaited: GCC 12 mishandles temporaries inside a co_await expression.
    QCoro::Task<> sending = m_remote->syncFavorites(productIds);
    co_await std::move(sending);
    co_await syncCatalog(true);
    QCoro::Task<> replacing = m_local->replaceFavorites(productIds);
    co_await std::move(replacing);
    co_return co_await loadCatalog();
}
