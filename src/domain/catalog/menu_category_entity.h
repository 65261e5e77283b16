/*
 * A plain value for one menu category, compared field by field, whose name is picked per language
 * on request.
 */
#pragma once

#include <QString>

#include <optional>

struct MenuCategoryEntity
{
    int id = 0;
    std::optional<int> parentId{};
    QString nameAr{};
    QString nameEn{};
    int sortOrder = 0;

    QString localizedName(const QString &language) const;

    friend bool operator==(const MenuCategoryEntity &, const MenuCategoryEntity &) = default;
};
