/*
 * Reads the sales channels of an answer, one ChannelDto per element; a single wrong type fails the
 * whole list.
 */
#include "data/core/dto/channels_data.h"

ChannelDto ChannelDto::fromJson(const Json &object)
{
    ChannelDto channel;
    channel.id = JsonRead::integer(object, "id").value_or(0);
    // Called for its type check alone, as with the two timestamps below: the value is dropped, but
    // a wrong type still throws.
    JsonRead::integer(object, "tenantId");
    channel.name = JsonRead::string(object, "name").value_or(QString());
    channel.slug = JsonRead::string(object, "slug").value_or(QString());
    // A channel that does not say counts as active; it takes an explicit false to turn it off.
    channel.isActive = JsonRead::boolean(object, "isActive").value_or(true);
    JsonRead::string(object, "createdAt");
    JsonRead::string(object, "updatedAt");
    return channel;
}

ChannelsData ChannelsData::fromJson(const Json &object)
{
    ChannelsData data;
    if (const Json *list = JsonRead::array(object, "channels")) {
        for (const Json &element : *list) {
            if (!element.is_object())
                throw DecodingException(QStringLiteral("Expected an object in \"channels\""));
            data.channels.append(ChannelDto::fromJson(element));
        }
    }
    return data;
}
