/*
 * Lets its holder open and close the realtime channel through two callables, without holding the
 * client itself. `over` builds both around one shared client, and each call goes on to a static
 * coroutine that has its own reference to that client.
 */
#pragma once

#include "data/realtime/call_center_realtime_client.h"

#include <QCoroTask>

#include <functional>
#include <memory>

// The realtime channel as the call-center controller drives it.
struct CallCenterLiveLink
{
    std::function<QCoro::Task<>(RealtimeHeaders, CallCenterRealtimeCallbacks, CallCenterRealtimeSettings)> connect;
    std::function<QCoro::Task<>()> disconnect;

    // Over a realtime client that the link keeps alive, also through a disconnect still running.
    static CallCenterLiveLink over(std::shared_ptr<CallCenterRealtimeClient> client)
    {
        return {[client](RealtimeHeaders headers, CallCenterRealtimeCallbacks callbacks,
                         CallCenterRealtimeSettings settings) {
                    return connectHolding(client, std::move(headers), std::move(callbacks), std::move(settings));
                },
                [client]() { return disconnectHolding(client); }};
    }

private:
    // A coroutine keeps its by-value parameters in its own frame, whereas a lambda's captures live
    // in the closure. Taking `client` as a parameter therefore keeps it alive across the
    // `co_await`, even if the link is destroyed meanwhile.
    static QCoro::Task<> connectHolding(std::shared_ptr<CallCenterRealtimeClient> client, RealtimeHeaders headers,
                                        CallCenterRealtimeCallbacks callbacks, CallCenterRealtimeSettings settings)
    {
        co_await client->connect(std::move(headers), std::move(callbacks), std::move(settings));
    }
    static QCoro::Task<> disconnectHolding(std::shared_ptr<CallCenterRealtimeClient> client)
    {
        co_await client->disconnect();
    }
};
