#pragma once

#include "core/app_update/app_update_info.h"
#include "domain/entities/config_entity.h"

#include <nlohmann/json.hpp>

class AppUpdateController;

// Finds update announcements in backend answers and hands them to the controller.
class AppUpdateHandler
{
public:
    explicit AppUpdateHandler(AppUpdateController &controller) : m_controller(controller) {}

    // The decoded object of every successful answer, before its envelope is read.
    void processResponseJson(const nlohmann::ordered_json &json);
    // The configuration fetched by the splash.
    void processFromConfig(const ConfigEntity &config);

    // The object under "update", else "meta"."update", else "data"."update"; nullptr when none.
    static const nlohmann::ordered_json *extractUpdateJson(const nlohmann::ordered_json &json);
    // Reads camelCase keys, falling back to snake_case ones. Never throws: odd types read as false
    // or as their text.
    static AppUpdateInfo readInfo(const nlohmann::ordered_json &object);

private:
    AppUpdateController &m_controller;
};
