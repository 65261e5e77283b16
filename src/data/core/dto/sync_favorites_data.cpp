/*
 * Turns the id list into integers, keeping duplicates; the test is on the optional, so an id of 0
 * stays too.
 */
#include "data/core/dto/sync_favorites_data.h"

SyncFavoritesData SyncFavoritesData::fromJson(const Json &object)
{
    SyncFavoritesData favorites;
    const Json &ids = JsonRead::at(object, "productIds");
    if (!ids.is_array())
        return favorites;
    for (const Json &element : ids) {
        if (const std::optional<int> id = JsonRead::lenientOptionalInt(element))
            favorites.productIds.append(*id);
    }
    return favorites;
}
