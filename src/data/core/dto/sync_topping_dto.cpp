/*
 * Reads one topping field by field, replacing a price or quantity that cannot be used with a
 * default.
 */
#include "data/core/dto/sync_topping_dto.h"

#include "data/core/dto/sync_readers.h"

SyncToppingDto SyncToppingDto::fromJson(const Json &object)
{
    SyncToppingDto topping;
    topping.id = JsonRead::lenientInt(object, "id");
    topping.name = LocalizedText::fromJson(JsonRead::at(object, "name"));
    topping.price = SyncRead::priceText(JsonRead::at(object, "price"));
    const int maxQuantity = JsonRead::lenientInt(object, "maxQuantity");
    // A quantity below 1 becomes 1: both 0 and -3 give 1, while 4 stays 4.
    topping.maxQuantity = maxQuantity > 0 ? maxQuantity : 1;
    topping.imageUrl = SyncRead::trimmedText(JsonRead::at(object, "imageUrl"));
    return topping;
}
