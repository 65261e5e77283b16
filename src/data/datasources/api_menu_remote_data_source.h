#pragma once

#include "data/core/api/sync_api.h"
#include "data/datasources/menu_local_data_source.h"
#include "data/datasources/menu_remote_data_source.h"

#include <memory>

// A successful envelope with data is applied to the local store; any other envelope is a
// RemoteApiException with status 0 and the envelope's message. ApiException is mapped, other
// failures pass unchanged.
class ApiMenuRemoteDataSource : public MenuRemoteDataSource
{
public:
    ApiMenuRemoteDataSource(SyncApi api, std::shared_ptr<MenuLocalDataSource> local)
        : m_api(api), m_local(std::move(local))
    {
    }

    QCoro::Task<> syncCatalog(std::optional<QString> lastSyncAt,
                              std::shared_ptr<CatalogSyncProgress> progress = nullptr) override;
    QCoro::Task<> syncFavorites(QList<int> productIds) override;

private:
    SyncApi m_api;
    std::shared_ptr<MenuLocalDataSource> m_local;
};
