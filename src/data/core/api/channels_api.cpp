/*
 * Fetches the channels through the shared client, which applies ChannelsData::fromJson to the
 * answer.
 */
#include "data/core/api/channels_api.h"

#include "data/core/api/api_client.h"
#include "data/core/api/api_endpoints.h"

QCoro::Task<BaseApiResponse<ChannelsData>> ChannelsApi::getChannels()
{
    co_return co_await m_client->getEnvelope(ApiEndpoints::channels, &ChannelsData::fromJson);
}
