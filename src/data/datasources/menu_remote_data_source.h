#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The catalog sync calls of the backend. Failures leave as NoInternetException or
// RemoteApiException; a value of the wrong JSON type in an answer leaves as DecodingException.
class MenuRemoteDataSource
{
public:
    virtual ~MenuRemoteDataSource() = default;

    // Asks for the changes since `lastSyncAt` (everything when none) and applies them to the local store.
    virtual QCoro::Task<> syncCatalog(std::optional<QString> lastSyncAt) = 0;
    // Sends the branch's favourites, in order.
    virtual QCoro::Task<> syncFavorites(QList<int> productIds) = 0;
};
