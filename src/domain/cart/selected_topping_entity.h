#pragma once

#include "domain/catalog/product_topping_entity.h"

#include <QString>

// A topping chosen on a cart line, with the price it had when chosen.
struct SelectedToppingEntity
{
    int toppingId = 0;
    QString nameAr{};
    QString nameEn{};
    double unitPrice = 0.0;
    int quantity = 1;

    static SelectedToppingEntity fromTopping(const ProductToppingEntity &topping, int quantity);

    QString localizedName(const QString &language) const;

    friend bool operator==(const SelectedToppingEntity &, const SelectedToppingEntity &) = default;
};
