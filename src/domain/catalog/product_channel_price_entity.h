#pragma once

#include <QString>

#include <optional>

// A product's or variant's price and availability on one sales channel.
struct ProductChannelPriceEntity
{
    int channelId = 0;
    QString slug{};
    std::optional<double> price{};
    bool available = false;

    friend bool operator==(const ProductChannelPriceEntity &, const ProductChannelPriceEntity &) = default;
};
