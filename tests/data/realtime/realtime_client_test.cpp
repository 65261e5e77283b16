// The realtime client against the demo backend's channel service on loopback.
#include "data/realtime/call_center_realtime_client.h"

#include "data/core/dto/call_center_realtime_settings_dto.h"
#include "support/api_test_env.h"
#include "support/await.h"
#include "support/demo_backend.h"
#include "log_capture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using test::DemoBackend;
using test::LogCapture;

namespace {

// Plain HTTP to the backend, as the rest of the app would send it.
class Http
{
public:
    // A given body makes the request a POST, even when it is empty, and no body makes it a GET.
    // The HTTP status is not looked at: an error answer is parsed and returned like any other, so
    // the caller finds out by the keys it reads.
    Json call(const QUrl &url, const QByteArray &token, const std::optional<QByteArray> &body = std::nullopt)
    {
        QNetworkRequest request(url);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Content-Type", "application/json");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply *reply = body ? m_network.post(request, *body) : m_network.get(request);
        // The wait's result is tested only after the reply has been read and handed to
        // deleteLater, so the reply is released on the timeout path too, before the throw.
        const bool done = test::waitUntil([reply] { return reply->isFinished(); }, 20s);
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        if (!done)
            throw std::runtime_error("no answer from " + url.toString().toStdString());
        return Json::parse(answer.toStdString());
    }

private:
    QNetworkAccessManager m_network;
};

// What the client reported through its callbacks.
struct Recorder
{
    int connected = 0;
    int authorizationFailed = 0;
    QStringList gaveUp;
    std::vector<CallCenterLiveEvent> events;

    CallCenterRealtimeCallbacks callbacks()
    {
        // Each callback holds a pointer to this Recorder, so a copy of the Recorder would not see
        // later reports. The lost callback is not set here.
        return {.authorizationFailed = [this] { ++authorizationFailed; },
                .connected = [this] { ++connected; },
                .event = [this](const CallCenterLiveEvent &event) { events.push_back(event); },
                .gaveUp = [this](const QString &reason) { gaveUp << reason; }};
    }
    // Searches everything recorded so far, so an event that arrived before the wait began still
    // counts, whatever other events came with it.
    bool hasOrder(const QString &id) const
    {
        return std::any_of(events.begin(), events.end(), [&](const CallCenterLiveEvent &e) { return e.order.id == id; });
    }
};

// With these times a connection whose pings go unanswered is given up after about 300 + 400 = 700
// ms and replaced 50 ms later, well inside the 10 s the tests wait.
const CallCenterRealtimeTiming fastTiming{.activityTimeout = 300ms, .pongTimeout = 400ms, .reconnectBackoff = 50ms};

// One demo backend for the suite; each test counts connections from where it starts.
class RealtimeClientTest : public ::testing::Test
{
protected:
    // The backend outlives the single test, so its total of opened connections keeps rising from
    // test to test. Compare it with a number read earlier, not with a fixed one.
    static void SetUpTestSuite() { backend = new DemoBackend; }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }

    // The steps build on each other: the login gives the token, the token fetches the realtime
    // settings, and the settings' channel gives the branch. A failed ASSERT here makes GoogleTest
    // skip the test body, so the tests can rely on a token, a connection block and a channel with
    // the expected prefix.
    void SetUp() override
    {
        const Json login = http.call(QUrl(backend->baseUrl() + QStringLiteral("/auth/login/desktop")), {},
                                     R"({"companyCode":"DEMO","username":"cashier","password":"demo1234"})");
        token = QByteArray::fromStdString(login["data"]["accessToken"].get<std::string>());
        ASSERT_FALSE(token.isEmpty());
        const Json answer = http.call(QUrl(backend->baseUrl() + QStringLiteral("/call-center/realtime")), token);
        settings = CallCenterRealtimeSettingsDto::fromJson(answer["data"]);
        ASSERT_TRUE(settings.isLiveEnabled());
        const QString prefix = QStringLiteral("private-call-center.branch.");
        ASSERT_TRUE(settings.channel.startsWith(prefix)) << settings.channel.toStdString();
        // The branch is what follows the 27-character prefix: a channel ending in "branch.7"
        // leaves "7" and gives 7. Text that is not a number would give 0.
        branchId = settings.channel.mid(prefix.size()).toInt();
        openedAtStart = opened();
    }

    // The headers the controller builds, with the JSON content type the form must replace.
    RealtimeHeaders headers() const
    {
        return {{"Content-Type", "application/json"}, {"Accept", "application/json"}, {"Authorization", "Bearer " + token}};
    }

    Json status() { return Json::parse(backend->adminGet("/admin/status").toStdString())["data"]; }
    // A running total that a reconnect raises by one, while open() below counts the connections
    // that exist now and falls back to 0 after a disconnect.
    int opened() { return status()["realtimeConnectionsOpened"].get<int>(); }
    int open() { return status()["realtimeConnections"].get<int>(); }

    // A new call-center order for the test's branch; answers its id.
    QString sendOrder()
    {
        const Json created = Json::parse(
            backend->admin("/admin/call-center/orders", QByteArray("{\"branchId\":") + QByteArray::number(branchId) + '}')
                .toStdString());
        return QString::fromStdString(JsonRead::textForm(created["data"]["id"]).toStdString());
    }

    // Sends an order and waits until the client delivers its event.
    ::testing::AssertionResult deliversNewOrder(const Recorder &recorder)
    {
        const QString id = sendOrder();
        if (id.isEmpty())
            return ::testing::AssertionFailure() << "the backend made no order";
        if (!test::waitUntil([&] { return recorder.hasOrder(id); }, 10s))
            return ::testing::AssertionFailure() << "no event for order " << id.toStdString();
        return ::testing::AssertionSuccess();
    }

    static DemoBackend *backend;
    Http http;
    QByteArray token;
    CallCenterRealtimeSettings settings;
    int branchId = 0;
    int openedAtStart = 0;
};
DemoBackend *RealtimeClientTest::backend = nullptr;

// Connects twice in a row to show that a second connect takes the first one's place instead of
// adding to it. If both stayed subscribed, an order would be recorded twice and the backend would
// count two connections.
TEST_F(RealtimeClientTest, SubscribesAndDeliversTheBoundEventOnce)
{
    CallCenterRealtimeClient client(QUrl(backend->baseUrl()), fastTiming);
    Recorder recorder;
    // Twice: the second call replaces the first connection.
    test::await(client.connect(headers(), recorder.callbacks(), settings));
    test::await(client.connect(headers(), recorder.callbacks(), settings));
    ASSERT_TRUE(test::waitUntil([&] { return recorder.connected == 1 && client.isConnected(); }, 10s));

    const QString id = sendOrder();
    ASSERT_TRUE(test::waitUntil([&] { return recorder.hasOrder(id); }, 10s));
    // The reference points into the events vector, which may reallocate when the next event is
    // pushed, so its fields are checked before the second order is sent.
    const CallCenterLiveEvent &event = recorder.events.front();
    EXPECT_EQ(event.action, CallCenterLiveAction::sent);
    EXPECT_EQ(event.order.version, 1);
    EXPECT_EQ(event.order.branchId, branchId);
    EXPECT_FALSE(event.order.reference.isEmpty());
    // A second order's event also arrives once: one connection, one subscription.
    ASSERT_TRUE(deliversNewOrder(recorder));
    EXPECT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(recorder.authorizationFailed, 0);

    test::await(client.disconnect());
    EXPECT_FALSE(client.isConnected());
    EXPECT_TRUE(test::waitUntil([&] { return open() == 0; }, 10s));
}

// Runs the same sequence for five ways of losing a connection: connect, break it, wait for the
// second connected report, then prove the new subscription with a fresh order. Close code 1000, a
// normal end in WebSocket terms, must lead to a reconnect too.
TEST_F(RealtimeClientTest, EachKindOfDropLeadsToExactlyOneReconnect)
{
    struct Case
    {
        const char *name;
        QByteArray adminPath;
        QByteArray body;
    };
    const Case cases[] = {
        {"close 4200", "/admin/realtime/close", R"({"code":4200})"},
        {"close 4100", "/admin/realtime/close", R"({"code":4100})"},
        {"close 1000", "/admin/realtime/close", R"({"code":1000})"},
        {"TCP dropped", "/admin/realtime/drop", "{}"},
        {"pings unanswered", "/admin/realtime/mute", "{}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallCenterRealtimeClient client(QUrl(backend->baseUrl()), fastTiming);
        Recorder recorder;
        test::await(client.connect(headers(), recorder.callbacks(), settings));
        ASSERT_TRUE(test::waitUntil([&] { return recorder.connected == 1; }, 10s));
        // Read after the first connection is up, so the expected before + 1 covers the reconnect
        // alone.
        const int before = opened();

        backend->admin(c.adminPath, c.body);
        ASSERT_TRUE(test::waitUntil([&] { return recorder.connected == 2; }, 10s));
        // Resubscribed on the new socket: events made now arrive.
        ASSERT_TRUE(deliversNewOrder(recorder));
        // Checked again after the order's round trip, which gives a surplus reconnect time to show
        // itself; the wait above stops at the moment the count reaches 2.
        EXPECT_EQ(recorder.connected, 2);
        EXPECT_EQ(opened(), before + 1);
        EXPECT_EQ(open(), 1);
        EXPECT_TRUE(recorder.gaveUp.isEmpty());
        EXPECT_EQ(recorder.authorizationFailed, 0);
        test::await(client.disconnect());
        // The next case expects exactly one open connection on the same backend, so this one must
        // be gone first.
        ASSERT_TRUE(test::waitUntil([&] { return open() == 0; }, 10s));
    }
}

// After these codes the client must report gaveUp once, with the code in the reason, and stay
// away. They lie on both sides of 4100 and 4200, which the drop test expects to be followed by a
// reconnect.
TEST_F(RealtimeClientTest, RefusalCodesStopReconnecting)
{
    for (const int code : {4001, 4009, 4300}) {
        SCOPED_TRACE(code);
        CallCenterRealtimeClient client(QUrl(backend->baseUrl()), fastTiming);
        Recorder recorder;
        test::await(client.connect(headers(), recorder.callbacks(), settings));
        ASSERT_TRUE(test::waitUntil([&] { return recorder.connected == 1; }, 10s));
        const int before = opened();

        backend->admin("/admin/realtime/close", QByteArray("{\"code\":") + QByteArray::number(code) + '}');
        ASSERT_TRUE(test::waitUntil([&] { return !recorder.gaveUp.isEmpty(); }, 10s));
        EXPECT_TRUE(recorder.gaveUp.front().contains(QString::number(code)));
        EXPECT_FALSE(client.isConnected());
        // Nothing to wait for when nothing should happen: give a reconnect many times its pause.
        EXPECT_FALSE(test::waitUntil([&] { return opened() != before; }, 1500ms));
        // The wait above covers 1500 ms, or 30 pauses of 50 ms. It is expected to run out, so a
        // passing case takes the full time, while an unwanted connection would end it early.
        EXPECT_EQ(recorder.connected, 1);
        EXPECT_EQ(recorder.gaveUp.size(), 1);
    }
}

// A missing pong would make the backend close the connection, and the client's reconnect would
// raise connected to 2. So the answered pings are counted in the log, and the connection must
// still be the first one afterwards.
TEST_F(RealtimeClientTest, AnswersTheServersPings)
{
    // A backend that pings after one silent second and closes half a second later without a pong.
    DemoBackend strict({QStringLiteral("--activity-timeout"), QStringLiteral("1"), QStringLiteral("--pong-timeout-ms"),
                        QStringLiteral("500")});
    const Json login = http.call(QUrl(strict.baseUrl() + QStringLiteral("/auth/login/desktop")), {},
                                 R"({"companyCode":"DEMO","username":"cashier","password":"demo1234"})");
    const QByteArray strictToken = QByteArray::fromStdString(login["data"]["accessToken"].get<std::string>());
    const CallCenterRealtimeSettings strictSettings = CallCenterRealtimeSettingsDto::fromJson(
        http.call(QUrl(strict.baseUrl() + QStringLiteral("/call-center/realtime")), strictToken)["data"]);

    LogCapture log;
    // The client itself stays silent far longer than the server.
    CallCenterRealtimeClient client(QUrl(strict.baseUrl()),
                                    {.activityTimeout = 60s, .pongTimeout = 60s, .reconnectBackoff = 50ms});
    Recorder recorder;
    test::await(client.connect({{"Authorization", "Bearer " + strictToken}}, recorder.callbacks(), strictSettings));
    ASSERT_TRUE(test::waitUntil([&] { return recorder.connected == 1; }, 10s));
    ASSERT_TRUE(test::waitUntil([&] { return log.count(QStringLiteral("Answered a ping")) >= 3; }, 15s));
    EXPECT_EQ(recorder.connected, 1) << "the server never had to close the connection";
    EXPECT_TRUE(client.isConnected());
}

// Each case spoils one thing and leaves the other as the backend gave it: a good token with a
// foreign channel, then a made-up token with the right channel.
TEST_F(RealtimeClientTest, AuthorizationFailuresAreReported)
{
    struct Case
    {
        const char *name;
        QByteArray token;
        QString channel;
    };
    const Case cases[] = {
        {"another branch's channel", token, QStringLiteral("private-call-center.branch.999")},
        {"an unknown token", "not-a-token", settings.channel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallCenterRealtimeSettings changed = settings;
        changed.channel = c.channel;
        CallCenterRealtimeClient client(QUrl(backend->baseUrl()), fastTiming);
        Recorder recorder;
        test::await(client.connect({{"Authorization", "Bearer " + c.token}}, recorder.callbacks(), changed));
        ASSERT_TRUE(test::waitUntil([&] { return recorder.authorizationFailed == 1; }, 10s));
        EXPECT_EQ(recorder.connected, 0);
        EXPECT_FALSE(client.isConnected());
    }
}

// Missing settings are not an error: connect must finish without throwing, unlike for a refused
// authorization address, and without a connection attempt.
TEST_F(RealtimeClientTest, IncompleteSettingsDoNotConnect)
{
    using Change = std::function<void(CallCenterRealtimeSettings &)>;
    // Reaching through connection is valid in these changes because SetUp has checked that the
    // settings are live, which needs a connection.
    const std::pair<const char *, Change> cases[] = {
        {"no connection", [](CallCenterRealtimeSettings &s) { s.connection.reset(); }},
        {"no host", [](CallCenterRealtimeSettings &s) { s.connection->host.clear(); }},
        {"no key", [](CallCenterRealtimeSettings &s) { s.connection->key.clear(); }},
        {"no channel", [](CallCenterRealtimeSettings &s) { s.channel.clear(); }},
        {"no authorization address", [](CallCenterRealtimeSettings &s) { s.authEndpoint.clear(); }},
    };
    LogCapture log;
    for (const auto &[name, change] : cases) {
        SCOPED_TRACE(name);
        CallCenterRealtimeSettings incomplete = settings;
        change(incomplete);
        CallCenterRealtimeClient client(QUrl(backend->baseUrl()), fastTiming);
        Recorder recorder;
        EXPECT_NO_THROW(test::await(client.connect(headers(), recorder.callbacks(), incomplete)));
        EXPECT_FALSE(client.isConnected());
    }
    EXPECT_EQ(log.count(QStringLiteral("Connecting")), 0) << log.lines().join(QLatin1Char('\n')).toStdString();
}

// The authorization request carries the bearer token, so the address for it, which comes with the
// settings, is checked first. A refused address makes connect throw, with one log line and no
// attempt to connect.
TEST_F(RealtimeClientTest, TokenGoesOnlyToAllowedAuthorizationAddresses)
{
    struct Case
    {
        QString apiBase;
        QString authEndpoint;
    };
    const Case refused[] = {
        {QStringLiteral("https://pos.example/api/v1"), backend->baseUrl() + QStringLiteral("/broadcasting/auth")},
        {backend->baseUrl(), QStringLiteral("ftp://127.0.0.1/broadcasting/auth")},
        {backend->baseUrl(), QStringLiteral("file:///etc/passwd")},
        {backend->baseUrl(), QStringLiteral("/api/v1/broadcasting/auth")},
        {backend->baseUrl(), QStringLiteral("javascript:alert(1)")},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.authEndpoint.toStdString());
        LogCapture log;
        CallCenterRealtimeSettings changed = settings;
        changed.authEndpoint = c.authEndpoint;
        CallCenterRealtimeClient client{QUrl(c.apiBase), fastTiming};
        Recorder recorder;
        EXPECT_THROW(test::await(client.connect(headers(), recorder.callbacks(), changed)), std::runtime_error);
        EXPECT_EQ(log.count(QStringLiteral("Not connecting to the call-center channel")), 1);
        EXPECT_EQ(log.count(QStringLiteral("Connecting to")), 0);
    }
    // Counted over all the cases: the backend must not have seen a single new connection since
    // SetUp.
    EXPECT_EQ(opened(), openedAtStart);
}

TEST_F(RealtimeClientTest, LogNeverHoldsTheToken)
{
    LogCapture log;
    {
        // The client lives in an inner block, so anything it logs while being destroyed is
        // captured before the lines are read.
        CallCenterRealtimeClient client(QUrl(backend->baseUrl()), fastTiming);
        Recorder recorder;
        test::await(client.connect(headers(), recorder.callbacks(), settings));
        ASSERT_TRUE(test::waitUntil([&] { return recorder.connected == 1; }, 10s));
        ASSERT_TRUE(deliversNewOrder(recorder));
        backend->admin("/admin/realtime/drop", "{}");
        ASSERT_TRUE(test::waitUntil([&] { return recorder.connected == 2; }, 10s));
        CallCenterRealtimeSettings otherBranch = settings;
        otherBranch.channel = QStringLiteral("private-call-center.branch.999");
        test::await(client.connect(headers(), recorder.callbacks(), otherBranch));
        ASSERT_TRUE(test::waitUntil([&] { return recorder.authorizationFailed == 1; }, 10s));
        test::await(client.disconnect());
    }
    const QStringList lines = log.lines();
    // Without this lower bound the loop below would pass on an empty log.
    EXPECT_GE(log.count(QStringLiteral("vantro.realtime")), 5);
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(QString::fromLatin1(token))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("Bearer"))) << line.toStdString();
    }
}

} // namespace
