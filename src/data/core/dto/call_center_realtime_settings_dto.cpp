/*
 * Reads how to reach the call-center live channel, with a fallback for each field so that a
 * partial answer still gives usable defaults.
 */
#include "data/core/dto/call_center_realtime_settings_dto.h"

#include "data/core/dto/json_values.h"

using JsonRead::textOr;

CallCenterRealtimeSettings CallCenterRealtimeSettingsDto::fromJson(const Json &data)
{
    CallCenterRealtimeSettings settings;
    const Json &connection = JsonRead::at(data, "connection");
    // The connection stays unset unless an object was sent, which keeps "none offered" apart from
    // one with empty fields.
    if (connection.is_object()) {
        CallCenterRealtimeConnection read;
        read.key = textOr(connection, "key", QString());
        read.host = textOr(connection, "host", QString());
        read.port = JsonRead::lenientInt(connection, "port");
        read.scheme = textOr(connection, "scheme", QStringLiteral("https"));
        settings.connection = read;
    }
    settings.channel = textOr(data, "channel", QString());
    // Falls back to the value the entity starts with, so that default is kept in one place.
    settings.event = textOr(data, "event", settings.event);
    settings.authEndpoint = textOr(data, "authEndpoint", QString());
    return settings;
}
