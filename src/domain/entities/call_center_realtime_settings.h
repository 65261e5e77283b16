#pragma once

#include <QString>

#include <optional>

struct CallCenterRealtimeConnection
{
    QString key;
    QString host;
    int port = 0; // 0: the scheme's default port
    QString scheme = QStringLiteral("https");

    friend bool operator==(const CallCenterRealtimeConnection &, const CallCenterRealtimeConnection &) = default;
};

// Where the branch's live channel is; the backend names every part of it at run time.
struct CallCenterRealtimeSettings
{
    std::optional<CallCenterRealtimeConnection> connection;
    QString channel;
    QString event = QStringLiteral("call-center-order.changed");
    QString authEndpoint;

    bool isLiveEnabled() const { return connection.has_value() && !channel.isEmpty(); }
    // Everything a connection needs is named.
    bool isComplete() const
    {
        return isLiveEnabled() && !connection->host.isEmpty() && !connection->key.isEmpty() && !authEndpoint.isEmpty();
    }

    friend bool operator==(const CallCenterRealtimeSettings &, const CallCenterRealtimeSettings &) = default;
};
