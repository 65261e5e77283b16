#pragma once

#include "domain/catalog/catalog_sync_progress.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The catalog sync calls of the backend. Failures leave as NoInternetException or
// RemoteApiException; a value of the wrong JSON type in an answer leaves as DecodingException.
class MenuRemoteDataSource
{
public:
    virtual ~MenuRemoteDataSource() = default;

    // Asks for the changes since `lastSyncAt` (everything when none) and applies them to the local store,
    // reporting to `progress` when given.
    virtual QCoro::Task<> syncCatalog(std::optional<QString> lastSyncAt,
                                      std::shared_ptr<CatalogSyncProgress> progress = nullptr) = 0;
    // Sends the branch's favourites, in order.
    virtual QCoro::Task<> syncFavorites(QList<int> productIds) = 0;
};
