#pragma once

#include "data/models/product_channel_price_model.h"
#include "data/models/product_topping_model.h"
#include "domain/catalog/product_variant_entity.h"

#include <QList>
#include <QString>
#include <QTypeInfo>

#include <optional>

// A "product_variants" row with its channel prices and toppings.
struct ProductVariantModel
{
    int id = 0;
    std::optional<QString> nameAr{};
    std::optional<QString> nameEn{};
    bool isDefault = false;
    std::optional<QString> sku{};
    std::optional<QString> barcode{};
    std::optional<QString> imageUrl{};
    double price = 0.0;
    QList<ProductChannelPriceModel> channelPrices{};
    QList<ProductToppingModel> toppings{};

    ProductVariantEntity toEntity() const;
    static ProductVariantModel fromEntity(const ProductVariantEntity &entity);

    friend bool operator==(const ProductVariantModel &, const ProductVariantModel &) = default;
};

// Plain values without pointers into themselves: lists may move them as bytes.
Q_DECLARE_TYPEINFO(ProductVariantModel, Q_RELOCATABLE_TYPE);
