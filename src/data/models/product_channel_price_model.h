/*
 * Holds one channel price row as plain values and converts it to and from the domain entity,
 * singly or as a list.
 */
#pragma once

#include "domain/catalog/product_channel_price_entity.h"

#include <QList>
#include <QString>
#include <QTypeInfo>

#include <optional>

// A "product_channel_prices" or "variant_channel_prices" row.
struct ProductChannelPriceModel
{
    int channelId = 0;
    QString slug{};
    // No price is kept apart from a price of 0.
    std::optional<double> price{};
    bool available = false;

    // Both conversions pass values by position, so a change to the member order here or in the
    // entity must be followed in both.
    ProductChannelPriceEntity toEntity() const { return {channelId, slug, price, available}; }
    static ProductChannelPriceModel fromEntity(const ProductChannelPriceEntity &entity)
    {
        return {entity.channelId, entity.slug, entity.price, entity.available};
    }

    static QList<ProductChannelPriceEntity> toEntities(const QList<ProductChannelPriceModel> &models);
    static QList<ProductChannelPriceModel> fromEntities(const QList<ProductChannelPriceEntity> &entities);

    friend bool operator==(const ProductChannelPriceModel &, const ProductChannelPriceModel &) = default;
};

// Plain values without pointers into themselves: lists may move them as bytes.
Q_DECLARE_TYPEINFO(ProductChannelPriceModel, Q_RELOCATABLE_TYPE);
