/*
 * Turns a stored catalog model into the domain entity, either by copying or by consuming the
 * model.
 */
#include "data/models/menu_catalog_model.h"

MenuCatalogEntity MenuCatalogModel::toEntity() const
{
    MenuCatalogEntity entity;
    entity.categories.reserve(categories.size());
    for (const MenuCategoryModel &category : categories)
        entity.categories.append(category.toEntity());
    entity.products.reserve(products.size());
    for (const MenuProductModel &product : products)
        entity.products.append(product.toEntity());
    entity.taxPricingMode = taxPricingMode;
    entity.orderLabel = orderLabel;
    entity.avatarUrl = avatarUrl;
    entity.miscItemEnabled = miscItemEnabled;
    entity.miscItemProductId = miscItemProductId;
    return entity;
}

MenuCatalogEntity MenuCatalogModel::takeEntity(MenuCatalogModel &&model)
{
    MenuCatalogModel owned = std::move(model);
    QList<MenuProductModel> products = std::move(owned.products);
    // The products were moved out first, so toEntity converts everything except them. The list is
    // emptied explicitly because toEntity walks it.
    owned.products = {};
    MenuCatalogEntity entity = owned.toEntity();
    entity.products.reserve(products.size());
    for (MenuProductModel &product : products) {
        entity.products.append(product.toEntity());
        // Resetting the element releases this model's hold on its data before the next product is
        // converted.
        product = {};
    }
    return entity;
}
