/*
 * Holds one topping row of a variant as plain values and converts it to and from the domain
 * entity.
 */
#pragma once

#include "domain/catalog/product_topping_entity.h"

#include <QString>
#include <QTypeInfo>

#include <optional>

// A "variant_toppings" row.
struct ProductToppingModel
{
    int toppingId = 0;
    QString nameAr{};
    QString nameEn{};
    double price = 0.0;
    int maxQuantity = 1;
    std::optional<QString> imageUrl{};

    // Values are matched by position in both directions. The two names have the same type, so
    // swapping them would still compile.
    ProductToppingEntity toEntity() const { return {toppingId, nameAr, nameEn, price, maxQuantity, imageUrl}; }
    static ProductToppingModel fromEntity(const ProductToppingEntity &entity)
    {
        return {entity.toppingId, entity.nameAr, entity.nameEn, entity.price, entity.maxQuantity, entity.imageUrl};
    }

    friend bool operator==(const ProductToppingModel &, const ProductToppingModel &) = default;
};

// Plain values without pointers into themselves: lists may move them as bytes.
Q_DECLARE_TYPEINFO(ProductToppingModel, Q_RELOCATABLE_TYPE);
