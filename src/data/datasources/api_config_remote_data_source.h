#pragma once

#include "data/core/api/system_api.h"
#include "data/datasources/config_remote_data_source.h"

class ApiConfigRemoteDataSource : public ConfigRemoteDataSource
{
public:
    explicit ApiConfigRemoteDataSource(SystemApi api) : m_api(api) {}

    // The data object, or the "meta" object when a successful answer has no data.
    QCoro::Task<ConfigModel> getSysConfig() override;

private:
    SystemApi m_api;
};
