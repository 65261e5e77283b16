/*
 * Abstract source of the channel list, delivered asynchronously through a coroutine task.
 */
#pragma once

#include "domain/entities/channel_entity.h"

#include <QCoroTask>
#include <QList>

class ChannelsRepository
{
public:
    virtual ~ChannelsRepository() = default;
    virtual QCoro::Task<QList<ChannelEntity>> getChannels() = 0;
};
