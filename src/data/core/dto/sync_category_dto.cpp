/*
 * Builds a category from its JSON object; an id or sort order that reads as none becomes 0, a
 * parent stays empty.
 */
#include "data/core/dto/sync_category_dto.h"

SyncCategoryDto SyncCategoryDto::fromJson(const Json &object)
{
    SyncCategoryDto category;
    category.id = JsonRead::integer(object, "id").value_or(0);
    category.parentId = JsonRead::integer(object, "parentId");
    category.name = LocalizedText::fromJson(JsonRead::at(object, "name"));
    category.sortOrder = JsonRead::integer(object, "sortOrder").value_or(0);
    return category;
}
