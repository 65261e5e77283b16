/*
 * Holds a device name and a branch id and writes them, unchecked, as the JSON body of the
 * registration.
 */
#pragma once

#include "data/core/dto/json_readers.h"

#include <QString>

// Body of the device registration call.
struct RegisterDeviceRequest
{
    QString deviceName;
    int branchId = 0;

    Json toJson() const
    {
        Json json = Json::object();
        json["deviceName"] = JsonRead::fromString(deviceName);
        json["branchId"] = branchId;
        return json;
    }
};
