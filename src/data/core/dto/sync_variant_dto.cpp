/*
 * Decodes one variant of a product. Single fields go through the shared readers, while the two
 * nested lists are walked here and each object in them is handed to its own type's fromJson,
 * keeping the order of the answer.
 */
#include "data/core/dto/sync_variant_dto.h"

#include "data/core/dto/sync_readers.h"

SyncVariantDto SyncVariantDto::fromJson(const Json &object)
{
    SyncVariantDto variant;
    variant.id = JsonRead::lenientInt(object, "id");
    variant.name = LocalizedText::fromJson(JsonRead::at(object, "name"));
    variant.isDefault = JsonRead::boolean(object, "isDefault").value_or(false);
    variant.sku = SyncRead::trimmedText(JsonRead::at(object, "sku"));
    variant.barcode = SyncRead::trimmedText(JsonRead::at(object, "barcode"));
    variant.imageUrl = SyncRead::trimmedText(JsonRead::at(object, "imageUrl"));
    variant.price = SyncRead::priceText(JsonRead::at(object, "price"));
    const Json &prices = JsonRead::at(object, "prices");
    if (prices.is_array()) {
        // The array's size is an upper bound, as elements that are no objects are skipped: for
        // [{...}, 5, {...}] room for three is reserved and two are appended.
        variant.prices.reserve(static_cast<qsizetype>(prices.size()));
        for (const Json &element : prices) {
            if (element.is_object())
                variant.prices.append(SyncProductChannelPriceDto::fromJson(element));
        }
    }
    const Json &toppings = JsonRead::at(object, "toppings");
    if (toppings.is_array()) {
        variant.toppings.reserve(static_cast<qsizetype>(toppings.size()));
        for (const Json &element : toppings) {
            if (element.is_object())
                variant.toppings.append(SyncToppingDto::fromJson(element));
        }
    }
    return variant;
}
