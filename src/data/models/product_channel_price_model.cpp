/*
 * Converts whole lists of channel prices between rows and entities, one element at a time through
 * toEntity and fromEntity; order and duplicates are kept, and an empty list gives an empty list.
 */
#include "data/models/product_channel_price_model.h"

QList<ProductChannelPriceEntity> ProductChannelPriceModel::toEntities(const QList<ProductChannelPriceModel> &models)
{
    QList<ProductChannelPriceEntity> entities;
    entities.reserve(models.size());
    for (const ProductChannelPriceModel &model : models)
        entities.append(model.toEntity());
    return entities;
}

QList<ProductChannelPriceModel> ProductChannelPriceModel::fromEntities(const QList<ProductChannelPriceEntity> &entities)
{
    QList<ProductChannelPriceModel> models;
    models.reserve(entities.size());
    for (const ProductChannelPriceEntity &entity : entities)
        models.append(fromEntity(entity));
    return models;
}
