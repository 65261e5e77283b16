#pragma once

#include "domain/entities/call_center_live_event.h"
#include "domain/entities/call_center_realtime_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

// Ordered request headers, sent as given.
using RealtimeHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct CallCenterRealtimeCallbacks
{
    std::function<void()> authorizationFailed{};
    // Every established connection, including each reconnection, once the channel is subscribed on
    // it (so nothing sent after the catch-up is missed): the controller catches up.
    std::function<void()> connected{};
    std::function<void(const CallCenterLiveEvent &)> event{};
    // A subscribed connection ended (the client reconnects on its own): nothing arrives live until
    // `connected` again, so the controller polls meanwhile.
    std::function<void()> lost{};
    // The client stopped reconnecting (the server closed with a code that forbids it): the controller
    // falls back to polling. The reason is for the log.
    std::function<void(const QString &reason)> gaveUp{};
};

// Durations the client waits; tests shrink them instead of waiting real seconds. Zero keeps what the
// server announces (activity timeout) or the built-in default.
struct CallCenterRealtimeTiming
{
    // Silence before the client pings; 0: the server's announced timeout, at most 120 s.
    std::chrono::milliseconds activityTimeout{0};
    // Wait for the pong before the connection counts as lost; 0: 30 s.
    std::chrono::milliseconds pongTimeout{0};
    // Pause before reconnecting a lost working connection, and the first of the doubling pauses after
    // failed attempts (capped at 60 times it); 0: 1 s.
    std::chrono::milliseconds reconnectBackoff{0};
    // Wait for the channel service to confirm a subscription (and for its hello before that); 0: 30 s.
    std::chrono::milliseconds handshakeTimeout{0};
};

// The branch's live channel over one WebSocket: subscribes to the private channel (authorized by the
// backend), delivers the bound event, keeps the connection alive and reconnects on its own.
class CallCenterRealtimeClient
{
public:
    // apiBaseUrl decides which authorization addresses may receive the bearer token.
    explicit CallCenterRealtimeClient(QUrl apiBaseUrl, CallCenterRealtimeTiming timing = {});
    ~CallCenterRealtimeClient();
    CallCenterRealtimeClient(const CallCenterRealtimeClient &) = delete;
    CallCenterRealtimeClient &operator=(const CallCenterRealtimeClient &) = delete;

    // Replaces any earlier connection. Returns without connecting (and without callbacks) when the
    // settings lack host, key, channel or authorization address; throws when the connection cannot
    // be started (an authorization address that may not receive the token, say).
    QCoro::Task<> connect(RealtimeHeaders authHeaders, CallCenterRealtimeCallbacks callbacks,
                          CallCenterRealtimeSettings settings);
    QCoro::Task<> disconnect();

    // A connection is open and the channel is subscribed on it.
    bool isConnected() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
