/*
 * Declares the awaitable system configuration request; the client is borrowed and must outlive the
 * object.
 */
#pragma once

#include "data/core/dto/base_api_response.h"
#include "data/core/dto/system_configuration_data.h"

#include <QCoroTask>

class ApiClient;

class SystemApi
{
public:
    explicit SystemApi(ApiClient &client) : m_client(&client) {}

    QCoro::Task<BaseApiResponse<SystemConfigurationData>> getConfiguration();

private:
    ApiClient *m_client;
};
