/*
 * Converts a product variant between its row form and the domain entity, including the nested
 * channel prices and toppings. The two functions mirror each other field by field, so a new field
 * has to be added to both; one left out silently keeps its default.
 */
#include "data/models/product_variant_model.h"

ProductVariantEntity ProductVariantModel::toEntity() const
{
    ProductVariantEntity entity;
    entity.id = id;
    entity.nameAr = nameAr;
    entity.nameEn = nameEn;
    entity.isDefault = isDefault;
    entity.sku = sku;
    entity.barcode = barcode;
    entity.imageUrl = imageUrl;
    entity.price = price;
    entity.channelPrices = ProductChannelPriceModel::toEntities(channelPrices);
    // Toppings are converted one by one here, as their model has no list conversion like that of
    // the channel prices.
    entity.toppings.reserve(toppings.size());
    for (const ProductToppingModel &topping : toppings)
        entity.toppings.append(topping.toEntity());
    return entity;
}

ProductVariantModel ProductVariantModel::fromEntity(const ProductVariantEntity &entity)
{
    ProductVariantModel model;
    model.id = entity.id;
    model.nameAr = entity.nameAr;
    model.nameEn = entity.nameEn;
    model.isDefault = entity.isDefault;
    model.sku = entity.sku;
    model.barcode = entity.barcode;
    model.imageUrl = entity.imageUrl;
    model.price = entity.price;
    model.channelPrices = ProductChannelPriceModel::fromEntities(entity.channelPrices);
    model.toppings.reserve(entity.toppings.size());
    for (const ProductToppingEntity &topping : entity.toppings)
        model.toppings.append(ProductToppingModel::fromEntity(topping));
    return model;
}
