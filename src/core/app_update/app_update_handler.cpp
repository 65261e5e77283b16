/*
 * Feeds update announcements to the controller from two sources, backend response JSON and the
 * configuration; a response without an update object leaves the controller untouched.
 */
#include "core/app_update/app_update_handler.h"

#include "core/app_update/app_update_controller.h"
#include "data/core/dto/json_readers.h"

const Json *AppUpdateHandler::extractUpdateJson(const Json &json)
{
    const Json &direct = JsonRead::at(json, "update");
    if (direct.is_object())
        return &direct;
    // The top-level object wins over nested ones, and "meta" over "data". An "update" of another
    // type is passed over, so the search goes on.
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
        m_controller.handle(AppUpdateInfo::fromJson(*update));
}

void AppUpdateHandler::processFromConfig(const ConfigEntity &config)
{
    m_controller.handle(AppUpdateInfo{config.forceUpdate, config.updateAvailable, config.latestVersion,
                                      config.currentVersion, config.downloadUrl});
}
