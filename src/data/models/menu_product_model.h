#pragma once

#include "data/models/product_channel_price_model.h"
#include "data/models/product_variant_model.h"
#include "domain/catalog/menu_product_entity.h"

#include <QList>
#include <QString>
#include <QTypeInfo>

#include <optional>

// A "products" row with its category labels, channel prices and variants. Unlike the entity it holds
// the row's own price, SKU, barcode and channel prices and the stored has-variants flag, and no colour.
struct MenuProductModel
{
    int id = 0;
    QString nameAr{};
    QString nameEn{};
    QString descriptionAr{};
    QString descriptionEn{};
    int categoryId = 0;
    QString categoryLabelAr{};
    QString categoryLabelEn{};
    double price = 0.0;
    QString imageUrl{};
    std::optional<QString> sku{};
    std::optional<QString> barcode{};
    std::optional<double> defaultPrice{};
    bool isFavorite = false;
    QList<ProductChannelPriceModel> channelPrices{};
    double taxRatePercentage = 0.0;
    bool hasVariants = false;
    QList<ProductVariantModel> variants{};

    // Resolves the sellable product: a product without variants gets one default variant made from
    // its own id, price, codes and channel prices; price, codes and channel prices then come from the
    // default variant.
    MenuProductEntity toEntity() const;
    // Copies the entity's resolved values; the colour is dropped.
    static MenuProductModel fromEntity(const MenuProductEntity &entity);

    friend bool operator==(const MenuProductModel &, const MenuProductModel &) = default;
};

// Plain values without pointers into themselves: lists may move them as bytes.
Q_DECLARE_TYPEINFO(MenuProductModel, Q_RELOCATABLE_TYPE);
