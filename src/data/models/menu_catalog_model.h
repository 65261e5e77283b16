#pragma once

#include "data/models/menu_category_model.h"
#include "data/models/menu_product_model.h"
#include "domain/cart/cart_line_entity.h"
#include "domain/catalog/menu_catalog_entity.h"
#include "domain/pricing/tax_pricing_mode.h"

#include <QList>
#include <QString>

#include <optional>

// The whole stored catalog as the store reads it, plus the fixed values every catalog carries.
struct MenuCatalogModel
{
    static inline const QString fixedOrderLabel = QStringLiteral("0482");

    QList<MenuCategoryModel> categories{};
    QList<MenuProductModel> products{};
    QList<CartLineEntity> initialCart{}; // always empty
    TaxPricingMode taxPricingMode = TaxPricingMode::exclusive;
    QString orderLabel = fixedOrderLabel;
    QString avatarUrl{};
    bool miscItemEnabled = false;
    std::optional<int> miscItemProductId{};
    // Fixed values that no entity takes over.
    double taxRate = 0.0;
    QString tableLabel{};

    MenuCatalogEntity toEntity() const;
    // The same, giving back each product's rows as soon as it is converted, so that the model and
    // the entities are not both whole in memory at once.
    static MenuCatalogEntity takeEntity(MenuCatalogModel &&model);

    friend bool operator==(const MenuCatalogModel &, const MenuCatalogModel &) = default;
};
