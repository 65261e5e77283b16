#pragma once

#include <QString>

// One update announcement of the backend.
struct AppUpdateInfo
{
    bool forceUpdate = false;
    bool updateAvailable = false;
    QString latestVersion;
    QString currentVersion;
    QString downloadUrl;

    // The same announcement: same latest version and same download address.
    bool isSameAnnouncement(const AppUpdateInfo &other) const
    {
        return latestVersion == other.latestVersion && downloadUrl == other.downloadUrl;
    }

    friend bool operator==(const AppUpdateInfo &, const AppUpdateInfo &) = default;
};
