#pragma once

#include <QString>

// The system configuration: what the backend says about this client's version.
struct ConfigEntity
{
    bool forceUpdate = false;
    bool updateAvailable = false;
    QString latestVersion;
    QString currentVersion;
    QString downloadUrl;

    friend bool operator==(const ConfigEntity &, const ConfigEntity &) = default;
};
