/*
 * Converts the system configuration between JSON and its structs, the outer type delegating the
 * "update" object to the inner one. Reading fills gaps with false or an empty text, but the
 * platform and the minimum version stay optional.
 */
#include "data/core/dto/system_configuration_data.h"

UpdateConfigurationData UpdateConfigurationData::fromJson(const Json &object)
{
    UpdateConfigurationData data;
    data.platform = JsonRead::string(object, "platform");
    data.forceUpdate = JsonRead::boolean(object, "forceUpdate").value_or(false);
    data.updateAvailable = JsonRead::boolean(object, "updateAvailable").value_or(false);
    data.minimumVersion = JsonRead::string(object, "minimumVersion");
    data.latestVersion = JsonRead::string(object, "latestVersion").value_or(QString());
    data.currentVersion = JsonRead::string(object, "currentVersion").value_or(QString());
    data.downloadUrl = JsonRead::string(object, "downloadUrl").value_or(QString());
    return data;
}

Json UpdateConfigurationData::toJson() const
{
    // The two optional fields get a key only when they hold a value, so a missing platform is
    // still missing after writing and reading back. A missing latestVersion, by contrast, comes
    // out as "".
    Json json = Json::object();
    if (platform)
        json["platform"] = JsonRead::fromString(*platform);
    json["forceUpdate"] = forceUpdate;
    json["updateAvailable"] = updateAvailable;
    if (minimumVersion)
        json["minimumVersion"] = JsonRead::fromString(*minimumVersion);
    json["latestVersion"] = JsonRead::fromString(latestVersion);
    json["currentVersion"] = JsonRead::fromString(currentVersion);
    json["downloadUrl"] = JsonRead::fromString(downloadUrl);
    return json;
}

SystemConfigurationData SystemConfigurationData::fromJson(const Json &data)
{
    const Json *update = JsonRead::object(data, "update");
    // Without an "update" object the result has both flags false and no minimum version.
    return {UpdateConfigurationData::fromJson(update ? *update : Json::object())};
}

Json SystemConfigurationData::toJson() const
{
    Json json = Json::object();
    json["update"] = update.toJson();
    return json;
}
