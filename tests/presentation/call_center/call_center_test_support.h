/*
 * Gives call-centre tests both outside boundaries of the controller: a live channel that records
 * how it was opened, and an HTTP backend that answers from editable fields. A test puts orders
 * into the backend, lists the incoming ids, and hands the controller the recorded link. Once
 * connected, it calls event() to play a change, and later reads back the request counts and keys.
 * The answers are built from the fields at the moment of each request, so edits between two calls
 * show in the next answer.
 */
#pragma once

#include "support/call_center_env.h"

#include "presentation/call_center/call_center_cubit.h"

#include <QMap>

namespace test {

// The realtime channel's boundary as the controller sees it: keeps the callbacks it was given, so a
// test can play the channel's part (connected, events, authorization failure).
struct RecordingLiveLink
{
    CallCenterRealtimeCallbacks callbacks;
    std::optional<CallCenterRealtimeSettings> settings;
    RealtimeHeaders headers;
    int connects = 0;
    int disconnects = 0;
    bool failToStart = false;

    CallCenterLiveLink link()
    {
        // Both lambdas hold this object's address, so it must stay in place and outlive the link.
        // They are plain functions that forward to static coroutines: the pointer and the moved
        // arguments then live in the coroutine frame and do not depend on the lambda's captures.
        return {[this](RealtimeHeaders h, CallCenterRealtimeCallbacks c, CallCenterRealtimeSettings s) {
                    return connect(this, std::move(h), std::move(c), std::move(s));
                },
                [this]() { return disconnect(this); }};
    }

    void event(CallCenterLiveAction action, const QString &id, int version, std::optional<int> branchId = 1,
               const QString &reference = {})
    {
        // A failed assertion leaves only this function; the calling test runs on.
        ASSERT_TRUE(callbacks.event) << "not connected";
        // Without a given reference the id in capitals is used, as order() does: "ord-1" gives
        // "ORD-1" in both.
        callbacks.event(CallCenterLiveEvent{action, {id, reference.isEmpty() ? id.toUpper() : reference, version, branchId}});
    }

private:
    static QCoro::Task<> connect(RecordingLiveLink *self, RealtimeHeaders h, CallCenterRealtimeCallbacks c,
                                 CallCenterRealtimeSettings s)
    {
        // Counted before the failure check, so refused attempts show in connects as well. A
        // refused attempt leaves headers, callbacks and settings as they were.
        ++self->connects;
        if (self->failToStart)
            throw std::runtime_error("cannot start");
        self->headers = std::move(h);
        self->callbacks = std::move(c);
        self->settings = std::move(s);
        co_return;
    }
    static QCoro::Task<> disconnect(RecordingLiveLink *self)
    {
        // The callbacks are kept, so a test can still play an event that arrives after the
        // disconnect.
        ++self->disconnects;
        co_return;
    }
};

// A scripted backend over the fixture server: the orders a test edits between calls.
struct ScriptedCallCenter
{
    ScriptedCallCenter()
    {
        // Branch 1 matches the default branch of order() and of RecordingLiveLink::event().
        env.session.setSession(LoginEntity{false, QStringLiteral("token-1"), {QStringLiteral("Cashier")}, 1, {}},
                               BranchSelectionEntity{1, QStringLiteral("Downtown")});
        env.api.backend.setFallback([this](const HttpFixtureServer::Request &request) { return answer(request); });
    }

    static Json order(const QString &id, int version, const char *status = "pending", int branchId = 1)
    {
        return Json{{"id", id.toStdString()},
                    {"reference", id.toUpper().toStdString()},
                    {"status", status},
                    {"version", version},
                    {"branchId", branchId},
                    {"channelId", 1},
                    {"customer", {{"name", "Lina Haddad"}, {"phone", "+962 79 000 0101"}}},
                    {"sentAt", "2024-05-07T09:00:00Z"},
                    {"items", Json::array()},
                    {"total", 5.5}};
    }

    // Stores under the order's own id, replacing an earlier version. The order enters the incoming
    // list only if its id is also in `incoming`.
    void put(const Json &json) { orders[QString::fromStdString(json.at("id").get<std::string>())] = json; }

    HttpFixtureServer::Response answer(const HttpFixtureServer::Request &request)
    {
        const QByteArray path = request.path();
        if (path == "/api/v1/call-center/realtime")
            return HttpFixtureServer::Response::json(200, ApiTestEnv::envelope(realtime));
        // Must come before the prefix check below, which would take "incoming" for an order id and
        // answer 404.
        if (path == "/api/v1/call-center-orders/incoming") {
            Json list = Json::array();
            // The list follows the order of `incoming`, not the map's sorting by id; ids without a
            // stored order are left out.
            for (const QString &id : incoming) {
                if (orders.contains(id))
                    list.push_back(orders.value(id));
            }
            const Json data{{"orders", list}, {"serverTime", serverTime.toStdString()}};
            return HttpFixtureServer::Response::json(200, ApiTestEnv::envelope(JsonRead::serialize(data)));
        }
        if (path == "/api/v1/orders/bulk") {
            // Scripted answers are used up first in, first out; after the last one every bulk
            // request succeeds again.
            const HttpFixtureServer::Response response = bulkAnswers.isEmpty() ? placed() : bulkAnswers.takeFirst();
            return response;
        }
        const QByteArray prefix = "/api/v1/call-center-orders/";
        if (path.startsWith(prefix)) {
            const QString id = QString::fromUtf8(path.mid(prefix.size()));
            if (!orders.contains(id))
                return HttpFixtureServer::Response::json(404, R"({"success":false,"message":"Gone"})");
            return HttpFixtureServer::Response::json(
                200, ApiTestEnv::envelope(JsonRead::serialize(orders.value(id))));
        }
        return HttpFixtureServer::Response::json(404, "{}");
    }

    static HttpFixtureServer::Response placed()
    {
        // The 200 is for the batch; the order's own result is the 201 inside it.
        return HttpFixtureServer::Response::json(
            200, ApiTestEnv::envelope(R"({"results":[{"success":true,"status":201,"order":{"id":"900"}}]})"));
    }

    // Requests to a path, query ignored.
    int count(const QByteArray &path) const { return static_cast<int>(env.api.backend.requestsTo(path).size()); }
    QStringList sentKeys() const
    {
        QStringList keys;
        // One key per request, that of the first order in its body, so a repeated send can be
        // compared with the one before it.
        for (const auto &request : env.api.backend.requestsTo("/api/v1/orders/bulk"))
            keys << QString::fromStdString(JsonRead::parse(request.body)["orders"][0]["idempotency_key"].get<std::string>());
        return keys;
    }

    CallCenterEnv env;
    QMap<QString, Json> orders;
    QStringList incoming;
    QString serverTime = QStringLiteral("2024-05-07T09:00:00Z");
    QByteArray realtime =
        R"({"connection":{"key":"k","host":"127.0.0.1","port":1,"scheme":"http"},"channel":"private-b1","authEndpoint":"http://127.0.0.1:1/auth"})";
    QList<HttpFixtureServer::Response> bulkAnswers;
};

inline QStringList idsOf(const CallCenterState &state)
{
    QStringList ids;
    for (const CallCenterOrderEntity &order : state.orders)
        ids << order.id;
    return ids;
}

} // namespace test
