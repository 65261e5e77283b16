/*
 * Fetches catalog changes and passes them to the local store, and sends the favourites to the
 * backend. A catalog sync ends only when the store has applied the answer, so its failures reach
 * the caller too.
 */
#include "data/datasources/api_menu_remote_data_source.h"

#include "core/logging/log_categories.h"
#include "data/core/network/api_exception_mapper.h"

#include <QElapsedTimer>

QCoro::Task<> ApiMenuRemoteDataSource::syncCatalog(std::optional<QString> lastSyncAt,
                                                   std::shared_ptr<CatalogSyncProgress> progress)
{
    QElapsedTimer clock;
    clock.start();
    // Any given value counts as incremental, even an empty text.
    const bool full = !lastSyncAt;
    QCoro::Task<BaseApiResponse<SyncCatalogData>> call =
        ApiExceptionMapper::guard(m_api.syncCatalog(SyncCatalogRequest{std::move(lastSyncAt)}, std::move(progress)));
    BaseApiResponse<SyncCatalogData> response = co_await std::move(call);
    // Splits the logged time: with 1200 here and 3000 at the end, the log says stored 1800 ms
    // later.
    const qint64 answered = clock.elapsed();
    if (!response.success || !response.data) {
        // A refused answer can still hold a product feed. It never reaches applySync, so it is
        // abandoned before the throw.
        if (response.data && response.data->productFeed)
            response.data->productFeed->abandon();
        throw RemoteApiException(0, response.message);
    }
    // Moved, not copied: the store then owns the only reference and frees it on its own thread.
    const qsizetype products = response.data->productCount();
    // The product count was read above because data is moved from after this line.
    QCoro::Task<> applying = m_local->applySync(std::move(*response.data));
    response.data.reset();
    co_await std::move(applying);
    // How long a sync took and where, for a support person looking at a slow sign-in.
    qCInfo(lcSync).noquote().nospace() << (full ? "Full" : "Incremental") << " catalog sync: " << products
                                       << " products; answer received and checked in " << answered
                                       << " ms, stored " << clock.elapsed() - answered << " ms later";
}

QCoro::Task<> ApiMenuRemoteDataSource::syncFavorites(QList<int> productIds)
{
    QCoro::Task<BaseApiResponse<SyncFavoritesData>> call =
        ApiExceptionMapper::guard(m_api.syncFavorites(SyncFavoritesRequest{std::move(productIds)}));
    const BaseApiResponse<SyncFavoritesData> response = co_await std::move(call);
    // Success alone is enough here; the answer's data is not read, and the local store is not
    // touched.
    if (!response.success)
        throw RemoteApiException(0, response.message);
}
