#pragma once

#include "data/core/dto/json_readers.h"
#include "data/core/dto/localized_text.h"

#include <QTypeInfo>

#include <optional>

// One category of a catalog sync answer.
struct SyncCategoryDto
{
    int id = 0;
    std::optional<int> parentId{};
    LocalizedText name{};
    int sortOrder = 0;

    // Strict: "id", "parentId" and "sortOrder" must be integers or null; a "name" that is no object
    // reads as both texts missing.
    static SyncCategoryDto fromJson(const Json &object);

    friend bool operator==(const SyncCategoryDto &, const SyncCategoryDto &) = default;
};

// Plain values without pointers into themselves: lists may move them as bytes.
Q_DECLARE_TYPEINFO(SyncCategoryDto, Q_RELOCATABLE_TYPE);
