// The call-center controller's rules over a scripted loopback backend, with the test playing the
// realtime channel's part through the callbacks the controller hands to it.
#include "call_center_test_support.h"

#include <gtest/gtest.h>

using test::RecordingLiveLink;
using test::ScriptedCallCenter;
using Response = test::HttpFixtureServer::Response;

namespace {

// Ends with a slash so that an order's id can be appended to give the path of its single fetch.
const QByteArray orderPath = "/api/v1/call-center-orders/";

// A controller over a backend listing two orders at version 2, "a" pending and "b" accepted.
// Members are destroyed in reverse order, so the controller goes first, while the session, the API
// context and the live link it was given still exist.
struct Fixture
{
    Fixture()
    {
        for (const QString &id : {QStringLiteral("a"), QStringLiteral("b")})
            backend.put(ScriptedCallCenter::order(id, 2, id == QLatin1String("a") ? "pending" : "accepted"));
        backend.incoming = {QStringLiteral("a"), QStringLiteral("b")};
    }

    // Brings the controller to the live state. The recorded link does not connect by itself, so
    // the test reports the connection through the callback and then waits for the work this sets
    // off. Cases that need the state before the connection call the controller's own start
    // instead.
    void start()
    {
        test::await(cubit.start());
        ASSERT_EQ(live.connects, 1);
        live.callbacks.connected();
        test::await(cubit.settled());
    }

    // Delivers one live event and waits until the controller has settled, so a check may follow
    // directly. Branch 1 is the session's own branch; passing 2 stands for another one.
    void event(CallCenterLiveAction action, const QString &id, int version, std::optional<int> branch = 1)
    {
        live.event(action, id, version, branch);
        test::await(cubit.settled());
    }

    // Counts the requests for this one order, which tells an event that was ignored from one that
    // was looked up.
    int fetches(const QString &id) const { return backend.count(orderPath + id.toUtf8()); }
    const CallCenterOrderEntity *listed(const QString &id) const { return cubit.state().find(id); }
    std::optional<CallCenterNotice> notice() const { return cubit.state().notice; }

    // The order of these three matters: the controller's initializer uses the backend and the live
    // link, so both have to be built before it.
    ScriptedCallCenter backend;
    RecordingLiveLink live;
    CallCenterCubit cubit{backend.env.repository, live.link(),
                          CallCenterCubitContext{&backend.env.session, &backend.env.api.context}};
};

TEST(CallCenterCubitTest, StartsLiveWithTheSessionsAuthorizationAndCatchesUpOnEachConnection)
{
    Fixture f;
    test::await(f.cubit.start());
    EXPECT_EQ(f.cubit.state().status, RequestStatus::success);
    EXPECT_EQ(test::idsOf(f.cubit.state()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    ASSERT_TRUE(f.live.settings.has_value());
    EXPECT_EQ(f.live.settings->channel, QStringLiteral("private-b1"));
    // The two headers of interest are read from the end of the list, so this size check has to
    // come first: with fewer than two, the index size minus 2 would be negative.
    ASSERT_GE(f.live.headers.size(), 2);
    EXPECT_EQ(f.live.headers.at(f.live.headers.size() - 2),
              (std::pair<QByteArray, QByteArray>{"Accept", "application/json"}));
    EXPECT_EQ(f.live.headers.last(), (std::pair<QByteArray, QByteArray>{"Authorization", "Bearer token-1"}));
    // Not subscribed yet: polled until the channel says it is.
    EXPECT_FALSE(f.cubit.state().liveConnected);
    EXPECT_TRUE(f.cubit.state().polling);

    // A reconnection catches up from the cursor: a changed listed order comes back marked.
    f.backend.put(ScriptedCallCenter::order(QStringLiteral("a"), 3));
    // The catch-up answer holds "a" alone, yet "b" is still listed below: an answer to a request
    // with a cursor is merged into the list and does not replace it.
    f.backend.incoming = {QStringLiteral("a")};
    f.live.callbacks.connected();
    test::await(f.cubit.settled());
    EXPECT_TRUE(f.cubit.state().liveConnected);
    const auto catchUps = f.backend.env.api.backend.requestsTo("/api/v1/call-center-orders/incoming");
    // One request comes from the start and one from the connection. The second carries the cursor,
    // with its colons percent-encoded as %3A.
    ASSERT_EQ(catchUps.size(), 2);
    EXPECT_TRUE(catchUps.last().target.contains("updated_since=2024-05-07T09%3A00%3A00Z"));
    ASSERT_NE(f.listed(QStringLiteral("a")), nullptr);
    EXPECT_EQ(f.listed(QStringLiteral("a"))->version, 3);
    EXPECT_TRUE(f.listed(QStringLiteral("a"))->updatedByCallCenter);
    EXPECT_NE(f.listed(QStringLiteral("b")), nullptr);

    // The channel refusing authorization turns polling on.
    f.live.callbacks.authorizationFailed();
    // Checked without waiting, because the switch to polling happens inside the callback itself.
    EXPECT_FALSE(f.cubit.state().liveConnected);
    EXPECT_TRUE(f.cubit.state().polling);
    f.cubit.close();
    EXPECT_EQ(f.live.disconnects, 1);
}

// One row: what is done on a started controller, and what the list and the notices show after it.
struct EventCase
{
    // Goes into the trace of each failure, since all rows share the same assertions' surroundings.
    const char *name;
    std::function<void(Fixture &)> act;
    std::function<void(Fixture &)> check;
};

// Each row on a fresh, started controller, with the requests of the start forgotten.
void runCases(const QList<EventCase> &cases)
{
    // A new fixture per row keeps versions and notice numbers from leaking: every row begins with
    // both orders at version 2 and no notice, so its first notice has sequence 1.
    for (const EventCase &row : cases) {
        SCOPED_TRACE(row.name);
        Fixture f;
        f.start();
        // The start has already made requests of its own. Dropping them lets a row expect a count
        // of 0 or 1 for what it does itself.
        f.backend.env.api.backend.clearRequests();
        row.act(f);
        row.check(f);
    }
}

TEST(CallCenterCubitTest, LiveEventsFollowTheVersionRules)
{
    const QString a = QStringLiteral("a");
    const QString c = QStringLiteral("c");
    // The rows capture the ids by reference, which holds because they are run before this function
    // returns.
    const QList<EventCase> cases{
        {"an event with the known version is ignored",
         [&](Fixture &f) { f.event(CallCenterLiveAction::updated, a, 2); },
         [&](Fixture &f) {
             // The listed order is at version 2 and the event says 2, so there is nothing newer to
             // get and no request is made.
             EXPECT_EQ(f.fetches(a), 0);
             EXPECT_FALSE(f.notice().has_value());
         }},
        {"updated marks the order and says so",
         [&](Fixture &f) {
             // The backend has to hold the new version before the event is delivered: the event
             // carries just an id, a version and a branch, and the controller fetches the order
             // itself.
             f.backend.put(ScriptedCallCenter::order(a, 3));
             f.event(CallCenterLiveAction::updated, a, 3);
         },
         [&](Fixture &f) {
             EXPECT_TRUE(f.listed(a)->updatedByCallCenter);
             EXPECT_EQ(f.notice(), (CallCenterNotice{1, CallCenterNoticeKind::updated, QStringLiteral("A")}));
         }},
        {"sent for a listed order updates it quietly and clears its mark",
         [&](Fixture &f) {
             f.backend.put(ScriptedCallCenter::order(a, 3));
             f.event(CallCenterLiveAction::updated, a, 3);
             f.backend.put(ScriptedCallCenter::order(a, 4));
             f.event(CallCenterLiveAction::sent, a, 4);
         },
         [&](Fixture &f) {
             EXPECT_EQ(f.listed(a)->version, 4);
             EXPECT_FALSE(f.listed(a)->updatedByCallCenter);
             // Sequence 1 belongs to the update at version 3. Had the sent event at version 4
             // raised a notice as well, this would be 2.
             EXPECT_EQ(f.notice()->sequence, 1);
         }},
        {"sent for a new pending order adds it with an arrival notice",
         [&](Fixture &f) {
             f.backend.put(ScriptedCallCenter::order(c, 1));
             f.event(CallCenterLiveAction::sent, c, 1);
         },
         [&](Fixture &f) {
             EXPECT_NE(f.listed(c), nullptr);
             EXPECT_EQ(f.notice(), (CallCenterNotice{1, CallCenterNoticeKind::arrived, QStringLiteral("C")}));
         }},
        {"sent for a new accepted order adds it without notice",
         [&](Fixture &f) {
             f.backend.put(ScriptedCallCenter::order(c, 1, "accepted"));
             f.event(CallCenterLiveAction::sent, c, 1);
         },
         [&](Fixture &f) {
             EXPECT_NE(f.listed(c), nullptr);
             EXPECT_FALSE(f.notice().has_value());
         }},
        {"moved away removes with a notice; a late sent with an older version is ignored",
         [&](Fixture &f) {
             // The move to branch 2 at version 5 takes the order off the list, but its version is
             // still remembered. The sent event at version 4 is below 5, so it is dropped without
             // a fetch.
             f.event(CallCenterLiveAction::moved, a, 5, 2);
             f.event(CallCenterLiveAction::sent, a, 4);
         },
         [&](Fixture &f) {
             EXPECT_EQ(f.listed(a), nullptr);
             EXPECT_EQ(f.fetches(a), 0);
             EXPECT_EQ(f.notice(), (CallCenterNotice{1, CallCenterNoticeKind::moved, QStringLiteral("A")}));
         }},
        {"moved to this branch fetches it and announces a new one",
         [&](Fixture &f) {
             f.backend.put(ScriptedCallCenter::order(c, 3));
             f.event(CallCenterLiveAction::moved, c, 3, 1);
         },
         [&](Fixture &f) {
             EXPECT_NE(f.listed(c), nullptr);
             EXPECT_EQ(f.notice()->kind, CallCenterNoticeKind::arrived);
         }},
        {"a fetched order that was placed is removed",
         [&](Fixture &f) {
             // The event says accepted while the fetched order says placed. The fetched status
             // decides, so the order leaves the list.
             f.backend.put(ScriptedCallCenter::order(a, 3, "placed"));
             f.event(CallCenterLiveAction::accepted, a, 3);
         },
         [&](Fixture &f) {
             EXPECT_EQ(f.listed(a), nullptr);
             EXPECT_FALSE(f.notice().has_value());
         }},
        {"cancelled removes with a notice, placed and rejected without",
         [&](Fixture &f) {
             f.event(CallCenterLiveAction::cancelled, a, 3);
             // The second removal is silent: the notice checked below is still number 1, the one
             // from the cancellation.
             f.event(CallCenterLiveAction::placed, QStringLiteral("b"), 3);
         },
         [&](Fixture &f) {
             // Both orders of the fixture are gone, one through each event.
             EXPECT_TRUE(f.cubit.state().orders.isEmpty());
             EXPECT_EQ(f.notice(), (CallCenterNotice{1, CallCenterNoticeKind::cancelled, QStringLiteral("A")}));
         }},
        {"an order gone from the backend leaves the list, and may come back",
         [&](Fixture &f) {
             // The first event finds no order to fetch and removes "a". The second carries the
             // same version 3 and is still followed, so a fetch that found nothing must not leave
             // version 3 behind as already seen.
             f.backend.orders.remove(a);
             f.event(CallCenterLiveAction::updated, a, 3);
             f.backend.put(ScriptedCallCenter::order(a, 3));
             f.event(CallCenterLiveAction::sent, a, 3);
         },
         [&](Fixture &f) { EXPECT_NE(f.listed(a), nullptr); }},
        {"an event without id is dropped",
         [&](Fixture &f) { f.event(CallCenterLiveAction::sent, QString(), 9); },
         [&](Fixture &f) { EXPECT_EQ(f.backend.count("/api/v1/call-center-orders/"), 0); }},
        {"an order with neither scheduled nor sent time sorts first",
         [&](Fixture &f) {
             Json undated = ScriptedCallCenter::order(c, 1);
             // The two orders already listed keep their sent time, which leaves the new one
             // without any time to sort by.
             undated.erase("sentAt");
             f.backend.put(undated);
             f.event(CallCenterLiveAction::sent, c, 1);
         },
         [&](Fixture &f) { EXPECT_EQ(test::idsOf(f.cubit.state()).first(), c); }},
    };
    runCases(cases);
}

TEST(CallCenterCubitTest, ActionsAndTheirIdempotencyKeys)
{
    Fixture f;
    f.start();
    const QString a = QStringLiteral("a");

    // No channel: nothing is sent.
    Json noChannel = ScriptedCallCenter::order(QStringLiteral("n"), 1);
    // The order still gets listed without a channel; the lack shows when it is placed. The
    // controller then answers on its own, as the count of bulk requests below confirms.
    noChannel["channelId"] = nullptr;
    f.backend.put(noChannel);
    f.event(CallCenterLiveAction::sent, QStringLiteral("n"), 1);
    EXPECT_EQ(test::await(f.cubit.placeOrder(QStringLiteral("n"), 1)).result, CallCenterActionResult::missingChannel);
    EXPECT_EQ(f.backend.count("/api/v1/orders/bulk"), 0);
    // This id was never listed, so there is no order to act on.
    EXPECT_EQ(test::await(f.cubit.acceptOrder(QStringLiteral("zz"))).result, CallCenterActionResult::notFound);

    // Offline, then a server error, then a conflict, then success: the retries keep their key, the
    // conflict drops it.
    Response dropped;
    dropped.dropConnection = true;
    // The HTTP stack retries a dropped request once on its own.
    f.backend.bulkAnswers = {dropped, dropped,
                             Response::json(409, R"({"message":"Changed elsewhere","data":{"status":"pending","version":3}})")};
    // One entry per state change: the first busy order's id, or nothing when no order is busy. It
    // makes the busy mark visible even though it is gone again by the time the action has been
    // awaited.
    QList<std::optional<QString>> busy;
    QObject::connect(&f.cubit, &CallCenterCubit::stateChanged,
                     [&](const CallCenterState &state) {
                         busy.append(state.busy.isEmpty() ? std::nullopt : std::optional<QString>(state.busy.begin().key()));
                     });
    const CallCenterActionOutcome offline = test::await(f.cubit.placeOrder(a, 4));
    EXPECT_EQ(offline.result, CallCenterActionResult::noInternet);
    ASSERT_FALSE(busy.isEmpty());
    // The first state sent out already marks the order busy, before the outcome is known; by the
    // end the mark is cleared, also after a failure.
    EXPECT_EQ(busy.first(), a);
    EXPECT_TRUE(f.cubit.state().busy.isEmpty());
    // The key survives the lost connection. Sending the retry under it lets the backend recognise
    // a placement it may already have received.
    const std::optional<QString> kept = f.cubit.idempotencyKeyOf(a);
    ASSERT_TRUE(kept.has_value());
    // A server error may hide a placement that went through: the key stays for the retry.
    f.backend.bulkAnswers.prepend(Response::json(503, R"({"message":"Busy"})"));
    // The 503 was put at the front of the queue, ahead of the 409 that is still waiting there for
    // the next attempt.
    EXPECT_EQ(test::await(f.cubit.placeOrder(a, 4)).result, CallCenterActionResult::failure);
    EXPECT_EQ(f.cubit.idempotencyKeyOf(a), kept);

    // The list has version 2 at this point. With version 3 on the backend, the check after the
    // conflict can tell that the order was fetched again.
    f.backend.put(ScriptedCallCenter::order(a, 3));
    const CallCenterActionOutcome conflict = test::await(f.cubit.placeOrder(a, 4));
    EXPECT_EQ(conflict, (CallCenterActionOutcome{CallCenterActionResult::conflict, QStringLiteral("Changed elsewhere")}));
    // A conflict is a definite refusal, so nothing can have gone through under the old key and the
    // next attempt gets a fresh one.
    EXPECT_FALSE(f.cubit.idempotencyKeyOf(a).has_value());
    EXPECT_EQ(f.listed(a)->version, 3); // refreshed

    // The scripted answers are used up, so the backend gives its ordinary answer to a placement.
    EXPECT_EQ(test::await(f.cubit.placeOrder(a, 4)).result, CallCenterActionResult::success);
    // Every attempt up to the conflict went under the kept key (the offline one may have been sent
    // twice by the HTTP stack); the one after it under a new key.
    const QStringList keys = f.backend.sentKeys();
    ASSERT_GE(keys.size(), 3);
    // The bound leaves out the last key: with four keys, indexes 0 to 2 are compared with the kept
    // one and index 3 is checked after the loop.
    for (qsizetype i = 0; i + 1 < keys.size(); ++i)
        EXPECT_EQ(keys.at(i), *kept) << i;
    EXPECT_NE(keys.last(), *kept);
    EXPECT_EQ(f.listed(a), nullptr);
    // Success ends the key's life as well; a finished placement has nothing left to retry.
    EXPECT_FALSE(f.cubit.idempotencyKeyOf(a).has_value());
    // The placed event with the version placed under changes nothing more.
    f.event(CallCenterLiveAction::placed, a, 3);
    EXPECT_EQ(f.listed(a), nullptr);
}

TEST(CallCenterCubitTest, PollsWhenLiveIsNotAvailable)
{
    const struct
    {
        const char *name;
        // The realtime settings the backend answers with. Left empty, the backend keeps its usual
        // settings, and the row is about the connection instead.
        QByteArray realtime;
        bool failToStart;
        // The channel is first reported as connected and then as lost, so polling has to stop and
        // start again.
        bool lostAfterLive;
    } cases[] = {
        {"no realtime settings", R"({"channel":""})", false, false},
        {"settings without a host",
         R"({"connection":{"key":"k","host":"","scheme":"http"},"channel":"private-b1","authEndpoint":"http://127.0.0.1:1/auth"})",
         false, false},
        {"the connection cannot start", {}, true, false},
        {"the channel is lost after being live", {}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedCallCenter backend;
        backend.put(ScriptedCallCenter::order(QStringLiteral("a"), 1));
        backend.incoming = {QStringLiteral("a")};
        if (!c.realtime.isEmpty())
            backend.realtime = c.realtime;
        const bool failToStart = c.failToStart;
        RecordingLiveLink live;
        live.failToStart = failToStart;
        // The short interval of 50 ms lets several polls happen within the test.
        CallCenterCubit cubit(backend.env.repository, live.link(),
                              {&backend.env.session, &backend.env.api.context, std::chrono::milliseconds(50)});
        test::await(cubit.start());
        // Unusable settings must not lead to a connection attempt at all. With usable ones exactly
        // one is made, also in the row where it fails.
        EXPECT_EQ(live.connects, c.realtime.isEmpty() ? 1 : 0);
        if (c.lostAfterLive) {
            live.callbacks.connected();
            test::await(cubit.settled());
            ASSERT_TRUE(cubit.state().liveConnected);
            // Being live switches polling off; without this check, the polling seen after the loss
            // could simply have gone on from the start.
            ASSERT_FALSE(cubit.state().polling);
            live.callbacks.lost();
        }
        EXPECT_TRUE(cubit.state().polling);
        EXPECT_FALSE(cubit.state().liveConnected);

        // An order found by a poll is announced like one that arrived live.
        backend.put(ScriptedCallCenter::order(QStringLiteral("b"), 1));
        // Nothing else tells the controller about this order, so the wait below ends only when a
        // later poll has asked again.
        backend.incoming << QStringLiteral("b");
        EXPECT_TRUE(test::waitUntil([&] { return cubit.state().orders.size() == 2; }));
        // Sequence 1 also shows that order "a", present at the start, was loaded without being
        // announced.
        EXPECT_EQ(cubit.state().notice, (CallCenterNotice{1, CallCenterNoticeKind::arrived, QStringLiteral("B")}));
        cubit.close();
        // The count is taken after closing and compared 150 ms later, which is three poll
        // intervals. A timer left running would raise it.
        const int polls = backend.count("/api/v1/call-center-orders/incoming");
        test::spin(std::chrono::milliseconds(150));
        EXPECT_EQ(backend.count("/api/v1/call-center-orders/incoming"), polls) << "polling after close";
    }
}

TEST(CallCenterCubitTest, LoadFailuresShowTheirMessage)
{
    ScriptedCallCenter backend;
    backend.env.api.backend.on("GET", "/api/v1/call-center-orders/incoming",
                               Response::json(500, R"({"message":"Server tired"})"));
    RecordingLiveLink live;
    CallCenterCubit cubit(backend.env.repository, live.link(), {&backend.env.session, &backend.env.api.context});
    // Loads the list without starting the controller, so no live connection is involved in the
    // failure.
    test::await(cubit.reload());
    EXPECT_EQ(cubit.state().status, RequestStatus::failure);
    // The text comes from the message in the error body, not from the status code.
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("Server tired"));
}

} // namespace

// Answers that were on their way while something newer happened must not undo it; but what the
// backend lists when asked after an event is the truth, whatever version the event claimed.
TEST(CallCenterCubitTest, NothingOlderReplacesNewer)
{
    const QString a = QStringLiteral("a");
    const QByteArray acceptPath = "/api/v1/call-center-orders/a/accept";
    const QByteArray incomingPath = "/api/v1/call-center-orders/incoming";
    // Wraps the given JSON in the backend's envelope and holds the answer back for 300 ms, which
    // leaves time for something newer to happen while the request is on its way. It serves for a
    // single order as well as for a whole list.
    const auto slow = [](const Json &order) {
        Response answer = Response::json(200, test::ApiTestEnv::envelope(JsonRead::serialize(order)));
        answer.delay = std::chrono::milliseconds(300);
        return answer;
    };
    const QList<EventCase> cases{
        {"a late accept answer does not bring back an order cancelled meanwhile",
         [&](Fixture &f) {
             f.backend.env.api.backend.on("POST", acceptPath, slow(ScriptedCallCenter::order(a, 3, "accepted")));
             auto accepting = f.cubit.acceptOrder(a);
             // Waiting for the request to arrive fixes the order of things: accept sent, event
             // delivered, accept answered. Without it the event could come before the request.
             ASSERT_TRUE(test::waitUntil([&] { return f.backend.count(acceptPath) == 1; }));
             // Version 4 is above the 3 in the held answer, so the cancellation wins. The action
             // itself still counts as a success, because the backend did accept the order.
             f.event(CallCenterLiveAction::cancelled, a, 4);
             EXPECT_EQ(test::await(std::move(accepting)).result, CallCenterActionResult::success);
         },
         [&](Fixture &f) { EXPECT_EQ(f.listed(a), nullptr); }},
        {"a late accept answer does not replace what an update brought meanwhile",
         [&](Fixture &f) {
             f.backend.env.api.backend.on("POST", acceptPath, slow(ScriptedCallCenter::order(a, 3, "accepted")));
             auto accepting = f.cubit.acceptOrder(a);
             ASSERT_TRUE(test::waitUntil([&] { return f.backend.count(acceptPath) == 1; }));
             // The update at version 4 is listed while the accept answer with version 3 is still
             // held, so that answer must be discarded when it comes in.
             Json updated = ScriptedCallCenter::order(a, 4, "accepted");
             updated["total"] = 9.25;
             f.backend.put(updated);
             f.event(CallCenterLiveAction::updated, a, 4);
             test::await(std::move(accepting));
         },
         [&](Fixture &f) {
             ASSERT_NE(f.listed(a), nullptr);
             EXPECT_EQ(f.listed(a)->version, 4);
         }},
        {"a poll on its way during a placement does not bring the placed order back",
         [&](Fixture &f) {
             f.backend.env.api.backend.on(
                 "GET", incomingPath,
                 slow(Json{{"orders", Json::array({ScriptedCallCenter::order(a, 2)})}, {"serverTime", "2024-05-07T09:01:00Z"}}));
             auto polling = f.cubit.reload();
             // The list request is now out and its answer, with "a" at version 2, is held. The
             // count can be compared with 1 because the start's own requests were cleared.
             ASSERT_TRUE(test::waitUntil([&] { return f.backend.count(incomingPath) == 1; }));
             EXPECT_EQ(test::await(f.cubit.placeOrder(a, 4)).result, CallCenterActionResult::success);
             // The held list arrives after the placement. It was asked for before the order was
             // placed, so its copy of "a" is out of date and is left out.
             test::await(std::move(polling));
         },
         [&](Fixture &f) { EXPECT_EQ(f.listed(a), nullptr); }},
        {"an event claiming a far higher version cannot hide an order the backend still lists",
         [&](Fixture &f) {
             // Version 999 removes the order. The reload that follows is asked after the event, so
             // its answer counts even though it lists "a" at version 2, far below 999. In the row
             // above, the list was asked for before the change and loses.
             f.event(CallCenterLiveAction::cancelled, a, 999);
             ASSERT_EQ(f.listed(a), nullptr);
             test::await(f.cubit.reload());
         },
         [&](Fixture &f) {
             ASSERT_NE(f.listed(a), nullptr);
             EXPECT_EQ(f.listed(a)->version, 2);
         }},
        {"a poll answer holding an id twice, and one without id, lists each order once",
         [&](Fixture &f) {
             // An order without an id cannot be looked up or acted on, so it is skipped and the
             // rest of the answer is still used.
             Json nameless = ScriptedCallCenter::order(QStringLiteral("x"), 1);
             nameless.erase("id");
             f.backend.env.api.backend.on(
                 "GET", incomingPath,
                 Response::json(200, test::ApiTestEnv::envelope(JsonRead::serialize(
                                         Json{{"orders", Json::array({ScriptedCallCenter::order(a, 3), ScriptedCallCenter::order(a, 4),
                                                                      ScriptedCallCenter::order(a, 2), nameless})},
                                              {"serverTime", "2024-05-07T09:01:00Z"}}))));
             test::await(f.cubit.reload());
         },
         [&](Fixture &f) {
             // Order "b" is missing from this answer and leaves the list, unlike in a catch-up: a
             // reload replaces what was listed.
             EXPECT_EQ(test::idsOf(f.cubit.state()), QStringList{a});
             // The copies come as versions 3, 4 and 2. The highest is neither first nor last, so
             // keeping simply the first or the last one would fail here.
             EXPECT_EQ(f.listed(a)->version, 4);
         }},
    };
    runCases(cases);
}

// Actions run per order: one order's action neither frees nor blocks another's buttons.
TEST(CallCenterCubitTest, BusyIsKeptPerOrder)
{
    Fixture f;
    f.start();
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    f.backend.put(ScriptedCallCenter::order(b, 2));
    Response slowA = Response::json(200, test::ApiTestEnv::envelope(JsonRead::serialize(ScriptedCallCenter::order(a, 3, "accepted"))));
    // A answers after 300 ms and B after 600 ms, which leaves a stretch in which A is finished and
    // B is still busy.
    slowA.delay = std::chrono::milliseconds(300);
    f.backend.env.api.backend.on("POST", "/api/v1/call-center-orders/a/accept", slowA);
    Response slowB = Response::json(200, test::ApiTestEnv::envelope(JsonRead::serialize(ScriptedCallCenter::order(b, 3, "accepted"))));
    slowB.delay = std::chrono::milliseconds(600);
    f.backend.env.api.backend.on("POST", "/api/v1/call-center-orders/b/accept", slowB);

    auto acceptingA = f.cubit.acceptOrder(a);
    auto acceptingB = f.cubit.acceptOrder(b);
    // Nothing is awaited between the calls and these checks: accepting marks the order busy at
    // once, before any answer.
    EXPECT_EQ(f.cubit.state().busyActionOf(a), CallCenterBusyAction::accept);
    EXPECT_EQ(f.cubit.state().busyActionOf(b), CallCenterBusyAction::accept);
    // A second action on a busy order is not started.
    EXPECT_EQ(test::await(f.cubit.rejectOrder(a, QStringLiteral("no"))).result, CallCenterActionResult::failure);
    test::await(std::move(acceptingA));
    EXPECT_FALSE(f.cubit.state().busyActionOf(a).has_value());
    EXPECT_EQ(f.cubit.state().busyActionOf(b), CallCenterBusyAction::accept) << "A's end does not free B";
    test::await(std::move(acceptingB));
    EXPECT_TRUE(f.cubit.state().busy.isEmpty());
    EXPECT_EQ(f.backend.count("/api/v1/call-center-orders/a/reject"), 0);
}
