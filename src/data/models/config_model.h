/*
 * Holds the update settings between wire data and the domain; toEntity passes all five values on
 * unchanged, in declaration order.
 */
#pragma once

#include "domain/entities/config_entity.h"

#include <QString>

struct ConfigModel
{
    bool forceUpdate = false;
    bool updateAvailable = false;
    QString latestVersion;
    QString currentVersion;
    QString downloadUrl;

    ConfigEntity toEntity() const { return {forceUpdate, updateAvailable, latestVersion, currentVersion, downloadUrl}; }
};
