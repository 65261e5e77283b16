/*
 * Chooses a topping's display name by handing both stored names to pickBilingual.
 */
#include "domain/catalog/product_topping_entity.h"

#include "domain/catalog/bilingual.h"

QString ProductToppingEntity::localizedName(const QString &language) const
{
    return pickBilingual(nameAr, nameEn, language);
}
