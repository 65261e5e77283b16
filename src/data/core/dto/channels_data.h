#pragma once

#include "data/core/dto/json_readers.h"
#include "domain/entities/channel_entity.h"

#include <QList>

struct ChannelDto
{
    int id = 0;
    QString name;
    QString slug;
    bool isActive = true;

    // Strict: a value of another JSON type throws DecodingException.
    static ChannelDto fromJson(const Json &object);
    ChannelEntity toEntity() const { return {id, name, slug, isActive}; }
};

// Data of GET "/channels". An element that is not an object throws DecodingException.
struct ChannelsData
{
    QList<ChannelDto> channels;

    static ChannelsData fromJson(const Json &object);
};
