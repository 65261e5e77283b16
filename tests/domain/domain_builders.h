/*
 * Short factory functions let the domain tests state catalog data in one line, with defaults for
 * fields a test has no interest in. Channel prices go into variants and variants into a product,
 * which takes its own price and codes from its default variant at the moment it is built. A test
 * that edits the variants afterwards has to update those product fields itself.
 */
#pragma once

#include "domain/catalog/menu_product_entity.h"
#include "domain/catalog/product_variant_entity.h"

#include <QList>
#include <QString>

#include <optional>

inline ProductChannelPriceEntity channelPrice(int channelId, std::optional<double> price, bool available = true,
                                              const QString &slug = QString())
{
    return ProductChannelPriceEntity{channelId, slug, price, available};
}

inline ProductToppingEntity topping(int id, const QString &nameEn, double price, const QString &nameAr = QString())
{
    return ProductToppingEntity{id, nameAr, nameEn, price, 3, std::nullopt};
}

inline ProductVariantEntity variant(int id, double price, QList<ProductChannelPriceEntity> channelPrices = {},
                                    bool isDefault = false)
{
    ProductVariantEntity v;
    v.id = id;
    v.price = price;
    v.channelPrices = std::move(channelPrices);
    v.isDefault = isDefault;
    return v;
}

// A product whose price, SKU, barcode and channel prices follow its default variant, as the store builds it.
inline MenuProductEntity product(int id, const QString &nameEn, QList<ProductVariantEntity> variants,
                                 int categoryId = 1)
{
    MenuProductEntity p;
    p.id = id;
    p.nameEn = nameEn;
    p.categoryId = categoryId;
    p.variants = std::move(variants);
    p.hasVariants = p.variants.size() > 1;
    // Without a default variant, as with an empty list, these four fields keep the entity's
    // initial values.
    if (const auto defaultVariant = p.defaultVariant()) {
        p.price = defaultVariant->price;
        p.sku = defaultVariant->sku;
        p.barcode = defaultVariant->barcode;
        p.channelPrices = defaultVariant->channelPrices;
    }
    return p;
}
