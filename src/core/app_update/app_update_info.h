#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// One update announcement of the backend.
struct AppUpdateInfo
{
    bool forceUpdate = false;
    bool updateAvailable = false;
    QString latestVersion;
    QString currentVersion;
    QString downloadUrl;

    // Reads camelCase keys, falling back to snake_case ones. Never throws: odd types read as false
    // or as their text.
    static AppUpdateInfo fromJson(const nlohmann::ordered_json &object);

    // The same announcement: same latest version and same download address.
    bool isSameAnnouncement(const AppUpdateInfo &other) const
    {
        return latestVersion == other.latestVersion && downloadUrl == other.downloadUrl;
    }

    friend bool operator==(const AppUpdateInfo &, const AppUpdateInfo &) = default;
};
