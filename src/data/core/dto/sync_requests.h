#pragma once

#include "data/core/dto/json_readers.h"

#include <QList>
#include <QString>

#include <optional>

// Body of POST "/sync/catalog": {"lastSyncAt": cursor or null}. No cursor asks for a full copy.
struct SyncCatalogRequest
{
    std::optional<QString> lastSyncAt{};

    Json toJson() const;
};

// Body of POST "/sync/favorites": {"productIds": [...]} in the order of the favourites list.
struct SyncFavoritesRequest
{
    QList<int> productIds{};

    Json toJson() const;
};
