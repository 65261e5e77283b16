#pragma once

#include "data/core/dto/json_readers.h"
#include "domain/entities/call_center_realtime_settings.h"

// Data of GET "/call-center/realtime". Lenient: a value of another type never throws.
struct CallCenterRealtimeSettingsDto
{
    static CallCenterRealtimeSettings fromJson(const Json &data);
};
