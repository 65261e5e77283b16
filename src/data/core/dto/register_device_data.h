/*
 * Reads three yes/no answers about a device registration; a missing or null flag counts as false,
 * and a value of another type throws.
 */
#pragma once

#include "data/core/dto/json_readers.h"

// Data of the registration answer.
struct RegisterDeviceData
{
    bool registered = false;
    bool requiresDeviceName = false;
    bool requiresBranch = false;

    static RegisterDeviceData fromJson(const Json &object)
    {
        return {JsonRead::boolean(object, "registered").value_or(false),
                JsonRead::boolean(object, "requiresDeviceName").value_or(false),
                JsonRead::boolean(object, "requiresBranch").value_or(false)};
    }
};
