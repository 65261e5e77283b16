/*
 * Fetches the system configuration through the shared client, which applies
 * SystemConfigurationData::fromJson to the answer.
 */
#include "data/core/api/system_api.h"

#include "data/core/api/api_client.h"
#include "data/core/api/api_endpoints.h"

QCoro::Task<BaseApiResponse<SystemConfigurationData>> SystemApi::getConfiguration()
{
    co_return co_await m_client->getEnvelope(ApiEndpoints::systemConfiguration, &SystemConfigurationData::fromJson);
}
