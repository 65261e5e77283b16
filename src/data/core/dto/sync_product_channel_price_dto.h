#pragma once

#include "data/core/dto/json_readers.h"

#include <QString>

#include <QTypeInfo>

#include <optional>

// A variant's price and availability on one channel, as the catalog sync sends it.
struct SyncProductChannelPriceDto
{
    int channelId = 0;
    QString slug{};
    std::optional<QString> price{}; // the price as text; a JSON number is refused
    bool available = false;

    // Strict on every key.
    static SyncProductChannelPriceDto fromJson(const Json &object);

    friend bool operator==(const SyncProductChannelPriceDto &, const SyncProductChannelPriceDto &) = default;
};

// Plain values without pointers into themselves: lists may move them as bytes.
Q_DECLARE_TYPEINFO(SyncProductChannelPriceDto, Q_RELOCATABLE_TYPE);
