#pragma once

#include "data/core/dto/json_readers.h"
#include "data/core/dto/localized_text.h"

#include <QString>

#include <QTypeInfo>

#include <optional>

// A topping offered on one variant, as the catalog sync sends it.
struct SyncToppingDto
{
    int id = 0;
    LocalizedText name{};
    QString price{};     // the text form of the value; "0" when missing
    int maxQuantity = 1; // at least 1
    std::optional<QString> imageUrl{};

    static SyncToppingDto fromJson(const Json &object);

    friend bool operator==(const SyncToppingDto &, const SyncToppingDto &) = default;
};

// Plain values without pointers into themselves: lists may move them as bytes.
Q_DECLARE_TYPEINFO(SyncToppingDto, Q_RELOCATABLE_TYPE);
