/*
 * Returns the channel list just as the remote source delivers it.
 */
#include "data/repositories/channels_repository_impl.h"

QCoro::Task<QList<ChannelEntity>> ChannelsRepositoryImpl::getChannels()
{
    co_return co_await m_remote->getChannels();
}
