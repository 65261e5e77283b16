/*
 * Looks for an update object in an answer, reads it leniently into an AppUpdateInfo and passes
 * that to the controller; an answer without one leaves the controller uncalled. The configuration
 * arrives already read and takes only the last step.
 */
#include "data/core/api/app_update_handler.h"

#include "core/app_update/app_update_controller.h"
#include "data/core/dto/json_readers.h"

namespace {

// Gives nullopt for null, objects and arrays, which sends the caller to its fallback key. A string
// always counts as a value, so "yes" reads as false, not as absent.
std::optional<bool> looseBoolean(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string()) {
        const QString text = JsonRead::textForm(value);
        return text.compare(u"true", Qt::CaseInsensitive) == 0 || text == u"1";
    }
    return std::nullopt;
}

bool readBoolean(const Json &object, const char *key, const char *fallbackKey)
{
    // A usable first value wins even when it is false: "forceUpdate" false beside "force_update"
    // true gives false.
    if (const auto value = looseBoolean(JsonRead::at(object, key)))
        return *value;
    return looseBoolean(JsonRead::at(object, fallbackKey)).value_or(false);
}

QString readText(const Json &object, const char *key, const char *fallbackKey)
{
    for (const char *name : {key, fallbackKey}) {
        const Json &value = JsonRead::at(object, name);
        // Only null moves on to the fallback key; an empty string is taken as the answer.
        if (!value.is_null())
            return JsonRead::textForm(value);
    }
    return {};
}

} // namespace

AppUpdateInfo AppUpdateHandler::readInfo(const Json &object)
{
    AppUpdateInfo info;
    info.forceUpdate = readBoolean(object, "forceUpdate", "force_update");
    info.updateAvailable = readBoolean(object, "updateAvailable", "update_available");
    info.latestVersion = readText(object, "latestVersion", "latest_version");
    info.currentVersion = readText(object, "currentVersion", "current_version");
    info.downloadUrl = readText(object, "downloadUrl", "download_url");
    return info;
}

// The pointer leads into the given json, so it is valid only while that object lives unchanged.
const Json *AppUpdateHandler::extractUpdateJson(const Json &json)
{
    const Json &direct = JsonRead::at(json, "update");
    // An "update" of another type, such as true, does not end the search; "meta" and then "data"
    // are still tried.
    if (direct.is_object())
        return &direct;
    for (const char *container : {"meta", "data"}) {
        const Json &outer = JsonRead::at(json, container);
        if (!outer.is_object())
            continue;
        const Json &nested = JsonRead::at(outer, "update");
        if (nested.is_object())
            return &nested;
    }
    return nullptr;
}

void AppUpdateHandler::processResponseJson(const Json &json)
{
    if (const Json *update = extractUpdateJson(json))
        m_controller.handle(readInfo(*update));
}

void AppUpdateHandler::processFromConfig(const ConfigEntity &config)
{
    // The values are matched by position and must follow the field order of AppUpdateInfo;
    // swapping the two flags would still compile.
    m_controller.handle(AppUpdateInfo{config.forceUpdate, config.updateAvailable, config.latestVersion,
                                      config.currentVersion, config.downloadUrl});
}
