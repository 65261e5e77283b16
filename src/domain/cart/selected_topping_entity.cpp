/*
 * Builds a selected topping by copying the catalog topping's id, names and price, and picks its
 * display name by language.
 */
#include "domain/cart/selected_topping_entity.h"

#include "domain/catalog/bilingual.h"

SelectedToppingEntity SelectedToppingEntity::fromTopping(const ProductToppingEntity &topping, int quantity)
{
    return SelectedToppingEntity{topping.toppingId, topping.nameAr, topping.nameEn, topping.price, quantity};
}

QString SelectedToppingEntity::localizedName(const QString &language) const
{
    return pickBilingual(nameAr, nameEn, language);
}
