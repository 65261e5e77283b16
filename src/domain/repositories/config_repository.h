#pragma once

#include "domain/entities/config_entity.h"

#include <QCoroTask>

class ConfigRepository
{
public:
    virtual ~ConfigRepository() = default;
    // Also announces any update the configuration carries.
    virtual QCoro::Task<ConfigEntity> getSysConfig() = 0;
};
