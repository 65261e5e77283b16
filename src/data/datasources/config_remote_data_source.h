/*
 * Abstract source of the system configuration, independent of the backend client.
 */
#pragma once

#include "data/models/config_model.h"

#include <QCoroTask>

class ConfigRemoteDataSource
{
public:
    virtual ~ConfigRemoteDataSource() = default;
    virtual QCoro::Task<ConfigModel> getSysConfig() = 0;
};
