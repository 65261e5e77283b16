/*
 * Abstract source of the channels, which lets callers work without the backend client.
 */
#pragma once

#include "domain/entities/channel_entity.h"

#include <QCoroTask>
#include <QList>

class ChannelsRemoteDataSource
{
public:
    virtual ~ChannelsRemoteDataSource() = default;
    virtual QCoro::Task<QList<ChannelEntity>> getChannels() = 0;
};
