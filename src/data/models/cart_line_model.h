#pragma once

#include "data/core/dto/json_readers.h"
#include "domain/cart/cart_line_entity.h"

#include <QList>
#include <QString>

#include <optional>

// A product as a parked cart line keeps it: the resolved price and codes, without channel prices
// or variants.
struct ProductSnapshotModel
{
    int id = 0;
    QString nameAr;
    QString nameEn;
    QString descriptionAr;
    QString descriptionEn;
    int categoryId = 0;
    QString categoryLabelAr;
    QString categoryLabelEn;
    double price = 0.0;
    QString imageUrl;
    std::optional<QString> sku;
    std::optional<QString> barcode;
    std::optional<double> defaultPrice;
    bool isFavorite = false;
    double taxRatePercentage = 0.0;

    static ProductSnapshotModel fromEntity(const MenuProductEntity &product);
    // Like a catalog product stored without variants: one default variant made from the product's
    // own id, price and codes, sold at that price on every channel.
    MenuProductEntity toEntity() const;
    Json toJson() const;
    // "id", "category_id" and "price" are required.
    static ProductSnapshotModel fromJson(const Json &object);
};

// A variant as a parked cart line keeps it, without channel prices or offered toppings.
struct VariantSnapshotModel
{
    int id = 0;
    std::optional<QString> nameAr;
    std::optional<QString> nameEn;
    bool isDefault = false;
    std::optional<QString> sku;
    std::optional<QString> barcode;
    std::optional<QString> imageUrl;
    double price = 0.0;

    static VariantSnapshotModel fromEntity(const ProductVariantEntity &variant);
    ProductVariantEntity toEntity() const;
    Json toJson() const;
    static VariantSnapshotModel fromJson(const Json &object);
};

// One cart line of a parked order as stored in "lines_json". Readers accept keys in any order;
// a value of the wrong JSON type, or a line without "quantity" or "product", throws DecodingException.
struct CartLineModel
{
    ProductSnapshotModel product;
    int quantity = 1;
    double unitPrice = 0.0;
    std::optional<int> channelId;
    std::optional<QString> channelSlug;
    std::optional<QString> displayName;
    std::optional<VariantSnapshotModel> variant;
    QList<SelectedToppingEntity> toppings;
    bool priceOverridden = false;

    static CartLineModel fromEntity(const CartLineEntity &line);
    CartLineEntity toEntity() const;
    Json toJson() const;
    static CartLineModel fromJson(const Json &object);
};
