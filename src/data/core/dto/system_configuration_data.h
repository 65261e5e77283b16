#pragma once

#include "data/core/dto/json_readers.h"

#include <QString>

#include <optional>

// The "update" object of the system configuration (and of the login answer).
struct UpdateConfigurationData
{
    std::optional<QString> platform;
    bool forceUpdate = false;
    bool updateAvailable = false;
    std::optional<QString> minimumVersion;
    QString latestVersion;
    QString currentVersion;
    QString downloadUrl;

    // Strict: a value of another JSON type throws DecodingException.
    static UpdateConfigurationData fromJson(const Json &object);
    Json toJson() const;

    friend bool operator==(const UpdateConfigurationData &, const UpdateConfigurationData &) = default;
};

// Data of GET "/system/configuration": {"update": {...}}.
struct SystemConfigurationData
{
    UpdateConfigurationData update;

    // An absent or null "update" reads as an empty object.
    static SystemConfigurationData fromJson(const Json &data);
    // The same key read from the envelope's "meta" object.
    static SystemConfigurationData fromMeta(const Json &meta) { return fromJson(meta); }
    Json toJson() const;
};
