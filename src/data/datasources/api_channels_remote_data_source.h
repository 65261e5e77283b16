#pragma once

#include "data/core/api/channels_api.h"
#include "data/datasources/channels_remote_data_source.h"

// Entities in answer order. Needs a successful envelope with data, else RemoteApiException with
// status 0; ApiException is mapped, other failures pass unchanged.
class ApiChannelsRemoteDataSource : public ChannelsRemoteDataSource
{
public:
    explicit ApiChannelsRemoteDataSource(ChannelsApi api) : m_api(api) {}

    QCoro::Task<QList<ChannelEntity>> getChannels() override;

private:
    ChannelsApi m_api;
};
