#pragma once

#include "data/core/dto/json_readers.h"
#include "data/core/dto/localized_text.h"
#include "data/core/dto/sync_variant_dto.h"

#include <QList>
#include <QString>

#include <QTypeInfo>

#include <optional>

// One product of a catalog sync answer.
struct SyncProductDto
{
    int id = 0;         // lenient
    int categoryId = 0; // lenient
    LocalizedText name{};
    LocalizedText description{};
    std::optional<QString> imageUrl{};
    bool hasVariants = false;
    double taxRatePercentage = 0.0; // lenient
    QList<SyncVariantDto> variants{};

    static SyncProductDto fromJson(const Json &object);

    // The first variant flagged default, else the first variant, else none.
    const SyncVariantDto *defaultVariant() const;

    friend bool operator==(const SyncProductDto &, const SyncProductDto &) = default;
};

// Plain values without pointers into themselves: lists may move them as bytes.
Q_DECLARE_TYPEINFO(SyncProductDto, Q_RELOCATABLE_TYPE);
