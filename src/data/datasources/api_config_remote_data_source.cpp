/*
 * Fetches the system configuration and maps it to a ConfigModel.
 */
#include "data/datasources/api_config_remote_data_source.h"

#include "data/core/network/api_exception_mapper.h"
#include "data/models/config_mapper.h"

QCoro::Task<ConfigModel> ApiConfigRemoteDataSource::getSysConfig()
{
    const auto response = co_await ApiExceptionMapper::guard(m_api.getConfiguration());
    if (response.success) {
        // Data wins over meta, which is tried only when data is absent. An unsuccessful envelope
        // throws even if it carries either one.
        std::optional<SystemConfigurationData> data = response.data;
        if (!data && response.meta)
            data = SystemConfigurationData::fromMeta(*response.meta);
        if (data)
            co_return ConfigMapper::fromConfigurationData(*data);
    }
    throw RemoteApiException(0, response.message);
}
