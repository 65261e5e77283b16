/*
 * Builds a product and its variants from one JSON object, and picks the variant that stands for
 * the product. `hasVariants` is read by itself and not matched against the list.
 */
#include "data/core/dto/sync_product_dto.h"

SyncProductDto SyncProductDto::fromJson(const Json &object)
{
    SyncProductDto product;
    product.id = JsonRead::lenientInt(object, "id");
    product.categoryId = JsonRead::lenientInt(object, "categoryId");
    product.name = LocalizedText::fromJson(JsonRead::at(object, "name"));
    product.description = LocalizedText::fromJson(JsonRead::at(object, "description"));
    product.imageUrl = JsonRead::string(object, "imageUrl");
    product.hasVariants = JsonRead::boolean(object, "hasVariants").value_or(false);
    product.taxRatePercentage = JsonRead::lenientReal(object, "taxRatePercentage");
    const Json &variants = JsonRead::at(object, "variants");
    if (variants.is_array()) {
        product.variants.reserve(static_cast<qsizetype>(variants.size()));
        for (const Json &element : variants) {
            // Skipped elements can leave the list shorter than reserved: two objects and a null
            // reserve 3 and keep 2.
            if (element.is_object())
                product.variants.append(SyncVariantDto::fromJson(element));
        }
    }
    return product;
}

// The pointer leads into `variants`, so it holds only while this product lives and that list is
// unchanged.
const SyncVariantDto *SyncProductDto::defaultVariant() const
{
    for (const SyncVariantDto &variant : variants) {
        if (variant.isDefault)
            return &variant;
    }
    return variants.isEmpty() ? nullptr : &variants.first();
}
