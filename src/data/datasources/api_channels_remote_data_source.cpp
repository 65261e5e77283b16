/*
 * Fetches the channels with a guarded call, opens the envelope and converts each DTO to an entity,
 * one after the other.
 */
#include "data/datasources/api_channels_remote_data_source.h"

#include "data/core/network/api_exception_mapper.h"

QCoro::Task<QList<ChannelEntity>> ApiChannelsRemoteDataSource::getChannels()
{
    const auto response = co_await ApiExceptionMapper::guard(m_api.getChannels());
    QList<ChannelEntity> entities;
    const auto data = response.requireData();
    for (const ChannelDto &dto : data.channels)
        entities.append(dto.toEntity());
    co_return entities;
}
