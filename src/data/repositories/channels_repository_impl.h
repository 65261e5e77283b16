/*
 * Declares the channel list's repository, a thin layer that lets callers depend on the domain
 * interface while a shared remote source does the fetching.
 */
#pragma once

#include "data/datasources/channels_remote_data_source.h"
#include "domain/repositories/channels_repository.h"

#include <memory>

// Straight to the backend: no caching, no catching.
class ChannelsRepositoryImpl : public ChannelsRepository
{
public:
    explicit ChannelsRepositoryImpl(std::shared_ptr<ChannelsRemoteDataSource> remote) : m_remote(std::move(remote)) {}

    QCoro::Task<QList<ChannelEntity>> getChannels() override;

private:
    std::shared_ptr<ChannelsRemoteDataSource> m_remote;
};
