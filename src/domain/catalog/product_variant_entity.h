#pragma once

#include "domain/catalog/product_channel_price_entity.h"
#include "domain/catalog/product_topping_entity.h"

#include <QList>
#include <QString>

#include <optional>

// One sellable form of a product (a size and the like). A variant without channel prices is sold
// on every channel at its base price.
struct ProductVariantEntity
{
    int id = 0;
    std::optional<QString> nameAr{};
    std::optional<QString> nameEn{};
    bool isDefault = false;
    std::optional<QString> sku{};
    std::optional<QString> barcode{};
    std::optional<QString> imageUrl{};
    double price = 0.0;
    QList<ProductChannelPriceEntity> channelPrices{};
    QList<ProductToppingEntity> toppings{};

    // Trimmed name in `language`, else the other one; absent when both are blank.
    std::optional<QString> localizedName(const QString &language) const;

    std::optional<ProductChannelPriceEntity> channelPriceFor(std::optional<int> channelId) const;
    std::optional<QString> channelSlugFor(std::optional<int> channelId) const;
    bool isAvailableFor(std::optional<int> channelId) const;
    std::optional<double> priceForChannel(std::optional<int> channelId) const;
    std::optional<ProductToppingEntity> toppingById(int toppingId) const;

    friend bool operator==(const ProductVariantEntity &, const ProductVariantEntity &) = default;
};

// The sale rule shared by variants and by products without variants: no channel means not sold;
// no channel prices means sold everywhere at the base price; otherwise the channel's entry decides.
std::optional<double> channelSalePrice(double basePrice, const QList<ProductChannelPriceEntity> &channelPrices,
                                       std::optional<int> channelId);
