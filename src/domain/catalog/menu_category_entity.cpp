/*
 * Resolves a category's display name by handing both stored names to pickBilingual.
 */
#include "domain/catalog/menu_category_entity.h"

#include "domain/catalog/bilingual.h"

QString MenuCategoryEntity::localizedName(const QString &language) const
{
    return pickBilingual(nameAr, nameEn, language);
}
