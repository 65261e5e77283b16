#pragma once

#include "data/core/dto/json_readers.h"

#include <QList>

// The branch's favourite product ids, in order.
struct SyncFavoritesData
{
    QList<int> productIds{};

    // Each element of "productIds" read leniently (an integer, a number truncated, a text parsed);
    // elements that do not read are dropped. No object or no list gives an empty list.
    static SyncFavoritesData fromJson(const Json &object);

    friend bool operator==(const SyncFavoritesData &, const SyncFavoritesData &) = default;
};
