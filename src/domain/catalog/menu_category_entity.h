#pragma once

#include "core/localization/app_language.h"

#include <QString>

#include <optional>

struct MenuCategoryEntity
{
    int id = 0;
    std::optional<int> parentId{};
    QString nameAr{};
    QString nameEn{};
    int sortOrder = 0;

    QString localizedName(const QString &language = AppLanguage::current()) const;

    friend bool operator==(const MenuCategoryEntity &, const MenuCategoryEntity &) = default;
};
