/*
 * Builds one channel price from its JSON object; a price that reads as none stays empty, while the
 * other fields get plain defaults.
 */
#include "data/core/dto/sync_product_channel_price_dto.h"

SyncProductChannelPriceDto SyncProductChannelPriceDto::fromJson(const Json &object)
{
    SyncProductChannelPriceDto price;
    price.channelId = JsonRead::integer(object, "channelId").value_or(0);
    price.slug = JsonRead::string(object, "slug").value_or(QString());
    price.price = JsonRead::string(object, "price");
    price.available = JsonRead::boolean(object, "available").value_or(false);
    return price;
}
