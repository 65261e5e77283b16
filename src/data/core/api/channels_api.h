/*
 * Declares the awaitable channels request; the client is borrowed and must outlive the object.
 */
#pragma once

#include "data/core/dto/base_api_response.h"
#include "data/core/dto/channels_data.h"

#include <QCoroTask>

class ApiClient;

class ChannelsApi
{
public:
    explicit ChannelsApi(ApiClient &client) : m_client(&client) {}

    QCoro::Task<BaseApiResponse<ChannelsData>> getChannels();

private:
    ApiClient *m_client;
};
