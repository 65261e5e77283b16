#pragma once

#include "data/core/dto/system_configuration_data.h"
#include "data/models/config_model.h"

class ConfigMapper
{
public:
    // Platform and minimum version are read from the wire but not used.
    static ConfigModel fromConfigurationData(const SystemConfigurationData &data)
    {
        const UpdateConfigurationData &update = data.update;
        return {update.forceUpdate, update.updateAvailable, update.latestVersion, update.currentVersion,
                update.downloadUrl};
    }
};
