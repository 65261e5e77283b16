#pragma once

#include "domain/cart/selected_topping_entity.h"
#include "domain/catalog/menu_product_entity.h"
#include "domain/catalog/product_variant_entity.h"

#include <QList>
#include <QString>

#include <optional>

// Fields a cart line copy may replace; a field left out keeps its value, so a copy can never
// drop a variant, channel or slug. The display name is always kept.
struct CartLinePatch
{
    std::optional<MenuProductEntity> product{};
    std::optional<int> quantity{};
    std::optional<double> unitPrice{};
    std::optional<int> channelId{};
    std::optional<QString> channelSlug{};
    std::optional<ProductVariantEntity> variant{};
    std::optional<QList<SelectedToppingEntity>> toppings{};
    std::optional<bool> priceOverridden{};
};

// One line of the current order. A line with a non-blank display name is a miscellaneous
// (open-price) line.
struct CartLineEntity
{
    MenuProductEntity product{};
    int quantity = 1;
    double unitPrice = 0.0; // one unit with its toppings
    std::optional<int> channelId{};
    std::optional<QString> channelSlug{};
    std::optional<QString> displayName{};
    std::optional<ProductVariantEntity> variant{};
    QList<SelectedToppingEntity> toppings{};
    bool priceOverridden = false;

    CartLineEntity copyWith(const CartLinePatch &patch) const;

    // The variant's channel price (its base price when it has none there) plus the toppings.
    static double unitPriceFor(std::optional<int> channelId, const QList<SelectedToppingEntity> &toppings,
                               const ProductVariantEntity &variant);

    bool isMiscLine() const;
    // Additions with equal keys merge into one line. The channel is not part of the key; the order
    // of the toppings is.
    QString configurationKey() const;
    bool canEditConfiguration() const;
    QString imageUrl() const;
    QString orderName(const QString &language) const;
    // "Cheese · Onion ×2"; absent without toppings.
    std::optional<QString> toppingsLabel(const QString &language) const;

    friend bool operator==(const CartLineEntity &, const CartLineEntity &) = default;
};
