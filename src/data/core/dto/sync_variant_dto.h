#pragma once

#include "data/core/dto/json_readers.h"
#include "data/core/dto/localized_text.h"
#include "data/core/dto/sync_product_channel_price_dto.h"
#include "data/core/dto/sync_topping_dto.h"

#include <QList>
#include <QString>

#include <QTypeInfo>

#include <optional>

// One variant of a product in a catalog sync answer.
struct SyncVariantDto
{
    int id = 0;
    LocalizedText name{};
    bool isDefault = false;
    std::optional<QString> sku{};      // trimmed; none when blank or no string
    std::optional<QString> barcode{};  // likewise
    std::optional<QString> imageUrl{}; // likewise
    QString price{};                   // the text form of the value; "0" when missing
    QList<SyncProductChannelPriceDto> prices{};
    QList<SyncToppingDto> toppings{};

    // "prices" and "toppings" keep their object elements only; a value that is no list gives none.
    static SyncVariantDto fromJson(const Json &object);

    friend bool operator==(const SyncVariantDto &, const SyncVariantDto &) = default;
};

// Plain values without pointers into themselves: lists may move them as bytes.
Q_DECLARE_TYPEINFO(SyncVariantDto, Q_RELOCATABLE_TYPE);
