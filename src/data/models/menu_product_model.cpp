/*
 * Converts a product between its stored row form and its resolved form. toEntity first builds the
 * variant list, then takes price, codes and channel prices from the default variant, so the list
 * must be complete before that step. fromEntity copies the resolved values back, so a product
 * stored without variants returns with the one that was made for it.
 */
#include "data/models/menu_product_model.h"

#include "domain/catalog/category_color.h"

MenuProductEntity MenuProductModel::toEntity() const
{
    MenuProductEntity entity;
    entity.id = id;
    entity.nameAr = nameAr;
    entity.nameEn = nameEn;
    entity.descriptionAr = descriptionAr;
    entity.descriptionEn = descriptionEn;
    entity.categoryId = categoryId;
    entity.categoryLabelAr = categoryLabelAr;
    entity.categoryLabelEn = categoryLabelEn;
    entity.color = categoryColorFromId(categoryId);
    entity.imageUrl = imageUrl;
    entity.defaultPrice = defaultPrice;
    entity.isFavorite = isFavorite;
    entity.taxRatePercentage = taxRatePercentage;

    if (variants.isEmpty()) {
        ProductVariantEntity made;
        made.id = id;
        made.isDefault = true;
        made.price = price;
        made.sku = sku;
        made.barcode = barcode;
        made.channelPrices = ProductChannelPriceModel::toEntities(channelPrices);
        entity.variants.append(made);
    } else {
        entity.variants.reserve(variants.size());
        for (const ProductVariantModel &variant : variants) {
            ProductVariantEntity converted = variant.toEntity();
            // Sizes of one product mostly offer the same toppings: one list serves them all.
            for (const ProductVariantEntity &earlier : std::as_const(entity.variants)) {
                // Assigning the equal list makes both variants share one QList buffer, so the
                // duplicate just converted need not be kept.
                if (earlier.toppings == converted.toppings) {
                    converted.toppings = earlier.toppings;
                    break;
                }
            }
            entity.variants.append(std::move(converted));
        }
    }

    const qsizetype defaultIndex = entity.defaultVariantIndex();
    // The list has at least one element here, so index 0 is valid when the search for a default
    // variant gives a negative index.
    const ProductVariantEntity &defaultVariant = entity.variants.at(defaultIndex < 0 ? 0 : defaultIndex);
    entity.price = defaultVariant.price;
    // A default variant without its own SKU or barcode falls back to the row's; price and channel
    // prices have no such fallback.
    entity.sku = defaultVariant.sku ? defaultVariant.sku : sku;
    entity.barcode = defaultVariant.barcode ? defaultVariant.barcode : barcode;
    entity.channelPrices = defaultVariant.channelPrices;
    // Two variants count even when the stored flag is false; with a single one, made or stored,
    // the flag decides.
    entity.hasVariants = hasVariants || entity.variants.size() > 1;
    return entity;
}

MenuProductModel MenuProductModel::fromEntity(const MenuProductEntity &entity)
{
    MenuProductModel model;
    model.id = entity.id;
    model.nameAr = entity.nameAr;
    model.nameEn = entity.nameEn;
    model.descriptionAr = entity.descriptionAr;
    model.descriptionEn = entity.descriptionEn;
    model.categoryId = entity.categoryId;
    model.categoryLabelAr = entity.categoryLabelAr;
    model.categoryLabelEn = entity.categoryLabelEn;
    model.price = entity.price;
    model.imageUrl = entity.imageUrl;
    model.sku = entity.sku;
    model.barcode = entity.barcode;
    model.defaultPrice = entity.defaultPrice;
    model.isFavorite = entity.isFavorite;
    model.channelPrices = ProductChannelPriceModel::fromEntities(entity.channelPrices);
    model.taxRatePercentage = entity.taxRatePercentage;
    model.hasVariants = entity.hasVariants;
    model.variants.reserve(entity.variants.size());
    for (const ProductVariantEntity &variant : entity.variants)
        model.variants.append(ProductVariantModel::fromEntity(variant));
    return model;
}
