/*
 * Holds one topping as a plain value whose equality compares every field, the price as an exact
 * double.
 */
#pragma once

#include <QString>

#include <optional>

// A topping offered on one variant.
struct ProductToppingEntity
{
    int toppingId = 0;
    QString nameAr{};
    QString nameEn{};
    double price = 0.0;
    int maxQuantity = 1;
    std::optional<QString> imageUrl{};

    QString localizedName(const QString &language) const;

    friend bool operator==(const ProductToppingEntity &, const ProductToppingEntity &) = default;
};
