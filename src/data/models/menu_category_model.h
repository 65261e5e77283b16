#pragma once

#include "domain/catalog/menu_category_entity.h"

#include <QString>
#include <QTypeInfo>

#include <optional>

// A "categories" row.
struct MenuCategoryModel
{
    int id = 0;
    std::optional<int> parentId{};
    QString nameAr{};
    QString nameEn{};
    int sortOrder = 0;

    MenuCategoryEntity toEntity() const { return {id, parentId, nameAr, nameEn, sortOrder}; }
    static MenuCategoryModel fromEntity(const MenuCategoryEntity &entity)
    {
        return {entity.id, entity.parentId, entity.nameAr, entity.nameEn, entity.sortOrder};
    }

    friend bool operator==(const MenuCategoryModel &, const MenuCategoryModel &) = default;
};

// Plain values without pointers into themselves: lists may move them as bytes.
Q_DECLARE_TYPEINFO(MenuCategoryModel, Q_RELOCATABLE_TYPE);
