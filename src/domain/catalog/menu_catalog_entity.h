#pragma once

#include "domain/cart/cart_line_entity.h"
#include "domain/catalog/menu_category_entity.h"
#include "domain/catalog/menu_product_entity.h"
#include "domain/pricing/tax_pricing_mode.h"

#include <QList>
#include <QString>

#include <optional>

// The branch's whole menu in memory.
struct MenuCatalogEntity
{
    QList<MenuCategoryEntity> categories{}; // by sort order
    QList<MenuProductEntity> products{};    // in store order
    QList<CartLineEntity> initialCart{};    // always empty
    TaxPricingMode taxPricingMode = TaxPricingMode::exclusive;
    QString orderLabel{};
    QString avatarUrl{};
    bool miscItemEnabled = false;
    std::optional<int> miscItemProductId{};

    friend bool operator==(const MenuCatalogEntity &, const MenuCatalogEntity &) = default;
};
