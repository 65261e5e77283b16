#include "data/core/dto/call_center_realtime_settings_dto.h"

namespace {

// The value's text form; null reads like an absent key.
QString textOr(const Json &object, const char *key, const QString &fallback)
{
    const Json &value = JsonRead::at(object, key);
    return value.is_null() ? fallback : JsonRead::textForm(value);
}

} // namespace

CallCenterRealtimeSettings CallCenterRealtimeSettingsDto::fromJson(const Json &data)
{
    CallCenterRealtimeSettings settings;
    const Json &connection = JsonRead::at(data, "connection");
    if (connection.is_object()) {
        CallCenterRealtimeConnection read;
        read.key = textOr(connection, "key", QString());
        read.host = textOr(connection, "host", QString());
        read.port = JsonRead::lenientInt(connection, "port");
        read.scheme = textOr(connection, "scheme", QStringLiteral("https"));
        settings.connection = read;
    }
    settings.channel = textOr(data, "channel", QString());
    settings.event = textOr(data, "event", settings.event);
    settings.authEndpoint = textOr(data, "authEndpoint", QString());
    return settings;
}
