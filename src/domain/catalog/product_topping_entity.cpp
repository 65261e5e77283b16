#include "domain/catalog/product_topping_entity.h"

#include "core/localization/app_language.h"
#include "domain/catalog/bilingual.h"

QString ProductToppingEntity::localizedName() const
{
    return pickBilingual(nameAr, nameEn, AppLanguage::current());
}
