// The realtime client against a scripted channel service on loopback: what arrives on the socket is
// chosen by the test (malformed, huge, foreign frames), and the authorization address is a fixture.
#include "data/realtime/call_center_realtime_client.h"

#include "support/api_test_env.h"
#include "support/await.h"
#include "support/http_fixture_server.h"
#include "log_capture.h"

#include <QRegularExpression>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString channel = QStringLiteral("private-call-center.branch.1");
const QString eventName = QStringLiteral("call-center-order.changed");

enum class SubscribeAnswer { succeeded, signatureError, subscriptionError };

// Says hello to every connection and answers subscriptions as told; the test sends the rest.
class ScriptedChannelService
{
public:
    // Port 0 lets the system pick a free port, so runs side by side do not clash; settings()
    // passes the picked port on.
    ScriptedChannelService() : m_server(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode)
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("cannot listen");
        QObject::connect(&m_server, &QWebSocketServer::newConnection, [this] {
            while (QWebSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                m_sockets.emplace_back(socket);
                // The WebSocket handshake is already done at this point, but the socket is cut
                // before the hello, so the client never gets a socket id to authorize with.
                if (refuseAll) {
                    socket->abort();
                    continue;
                }
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                 [this, socket](const QString &text) { onText(socket, text); });
                // The hello's data is JSON text inside a JSON string, hence the escaped quotes.
                // The connection number becomes part of the socket id: 1.42 for the first
                // connection, 2.42 for the next.
                socket->sendTextMessage(QStringLiteral(
                    R"({"event":"pusher:connection_established","data":"{\"socket_id\":\"%1.42\",\"activity_timeout\":120}"})")
                                            .arg(connections));
            }
        });
    }

    // The event name is left at the struct's own default; the tests rely on it being eventName,
    // since events sent under that name must be delivered.
    CallCenterRealtimeSettings settings(const QString &authEndpoint) const
    {
        CallCenterRealtimeSettings result;
        result.connection = CallCenterRealtimeConnection{QStringLiteral("key"), QStringLiteral("127.0.0.1"),
                                                         m_server.serverPort(), QStringLiteral("http")};
        result.channel = channel;
        result.authEndpoint = authEndpoint;
        return result;
    }

    // Goes to the newest connection, so a test has to wait for the client to be connected, and
    // after a drop connected again, before it sends.
    void send(const QString &text) { m_sockets.back()->sendTextMessage(text); }
    // The payload goes in as a string and dump escapes it, so a test can send broken data such as
    // {bad in a frame that is itself valid JSON.
    void sendEvent(const QString &data, const QString &onChannel = channel, const QString &name = eventName)
    {
        Json frame = Json::object();
        frame["event"] = name.toStdString();
        frame["channel"] = onChannel.toStdString();
        frame["data"] = data.toStdString();
        send(QString::fromStdString(frame.dump()));
    }

    int connections = 0;
    bool refuseAll = false;
    // Confirms each subscription, then closes the connection with a code that asks for a reconnect.
    bool closeAfterSubscription = false;
    SubscribeAnswer answer = SubscribeAnswer::succeeded;
    QStringList received;

private:
    void onText(QWebSocket *socket, const QString &text)
    {
        received << text;
        if (!text.contains(QLatin1String("pusher:subscribe")))
            return;
        switch (answer) {
        case SubscribeAnswer::succeeded:
            socket->sendTextMessage(QStringLiteral(R"({"event":"pusher_internal:subscription_succeeded","channel":"%1","data":"{}"})")
                                        .arg(channel));
            // The confirmation goes out first, so the client counts as connected before the close
            // arrives, and reports both connected and lost.
            if (closeAfterSubscription)
                socket->close(static_cast<QWebSocketProtocol::CloseCode>(4200), QStringLiteral("go away"));
            break;
        case SubscribeAnswer::signatureError:
            socket->sendTextMessage(
                QStringLiteral(R"({"event":"pusher:error","data":{"message":"Invalid signature","code":null}})"));
            break;
        case SubscribeAnswer::subscriptionError:
            socket->sendTextMessage(QStringLiteral(
                R"({"event":"pusher:subscription_error","channel":"%1","data":{"type":"AuthError","status":401}})")
                                        .arg(channel));
            break;
        }
    }

    QWebSocketServer m_server;
    // Declared after m_server and so destroyed before it. Qt makes a pending socket a child of its
    // server, and a server that went first would delete the sockets this vector still owns.
    std::vector<std::unique_ptr<QWebSocket>> m_sockets;
};

struct Recorder
{
    int connected = 0;
    int authorizationFailed = 0;
    int lost = 0;
    std::vector<CallCenterLiveEvent> events;

    CallCenterRealtimeCallbacks callbacks()
    {
        return {.authorizationFailed = [this] { ++authorizationFailed; },
                .connected = [this] { ++connected; },
                .event = [this](const CallCenterLiveEvent &event) { events.push_back(event); },
                .lost = [this] { ++lost; },
                .gaveUp = {}};
    }
};

class RealtimeFramesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auth.on("POST", "/broadcasting/auth", test::HttpFixtureServer::Response::json(200, R"({"auth":"key:signature"})"));
    }

    CallCenterRealtimeSettings settings() const { return service.settings(auth.url(QStringLiteral("/broadcasting/auth"))); }
    QUrl apiBase() const { return QUrl(auth.url(QStringLiteral("/api/v1"))); }

    test::HttpFixtureServer auth;
    ScriptedChannelService service;
};

// Follows the values through the handshake: the socket id from the hello goes into the
// authorization form, and the auth text from the answer goes unchanged into the subscribe frame.
// The caller's JSON content type must give way to the form type, while its other headers pass
// through.
TEST_F(RealtimeFramesTest, AuthorizesWithAFormAndSubscribesWithTheAnswer)
{
    CallCenterRealtimeClient client(apiBase(), {.reconnectBackoff = 20ms});
    Recorder recorder;
    test::await(client.connect({{"Accept", "application/json"}, {"Content-Type", "application/json"}, {"Authorization", "Bearer t0k"}},
                               recorder.callbacks(), settings()));
    ASSERT_TRUE(test::waitUntil([&] { return recorder.connected == 1; }));

    const auto requests = auth.requestsTo("/broadcasting/auth");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].body, QByteArray("socket_id=1.42&channel_name=private-call-center.branch.1"));
    EXPECT_EQ(requests[0].header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(requests[0].header("authorization"), QByteArray("Bearer t0k"));
    EXPECT_EQ(requests[0].header("accept"), QByteArray("application/json"));

    const Json subscribe = Json::parse(service.received.back().toStdString());
    EXPECT_EQ(subscribe["event"], "pusher:subscribe");
    EXPECT_EQ(subscribe["data"]["channel"], channel.toStdString());
    EXPECT_EQ(subscribe["data"]["auth"], "key:signature");
}

// Sends ten frames the client must drop, then two it must deliver. None of the ten may end the
// connection, which is why both connection counts are still 1 at the end.
TEST_F(RealtimeFramesTest, DropsWhatItCannotUseAndKeepsTheConnection)
{
    CallCenterRealtimeClient client(apiBase(), {.reconnectBackoff = 20ms});
    Recorder recorder;
    test::await(client.connect({}, recorder.callbacks(), settings()));
    ASSERT_TRUE(test::waitUntil([&] { return recorder.connected == 1; }));

    service.send(QStringLiteral("not json"));
    service.send(QStringLiteral(R"({"no":"event"})"));
    service.send(QStringLiteral(R"({"event":"pusher:connection_established","data":"{\"socket_id\":\"9.9\"}"})"));
    service.sendEvent(QStringLiteral("{bad"));
    service.sendEvent(QStringLiteral(R"({"action":"sent"})"));
    service.sendEvent(QStringLiteral(R"({"action":"sent","order":{"id":"cc-1","version":1}})"), QStringLiteral("private-other"));
    service.sendEvent(QStringLiteral(R"({"action":"sent","order":{"id":"cc-1","version":1}})"), channel, QStringLiteral("other-event"));
    // The event reader keeps ids like these two as they are, so it is the client that must drop
    // them: an id with a slash or a question mark could change the request path it is put in.
    service.sendEvent(QStringLiteral(R"({"action":"sent","order":{"id":"../../auth/logout","version":1}})"));
    service.sendEvent(QStringLiteral(R"({"action":"sent","order":{"id":"cc-1?x=1","version":1}})"));
    // The padding is 70 * 1024 = 71680 characters in valid JSON with a good order, so only the
    // size can be the reason for the drop. The connection survives this size, unlike the 300 KiB
    // frame in the next test.
    service.sendEvent(QStringLiteral(R"({"action":"sent","order":{"id":"cc-1","version":1},"pad":")")
                      + QString(70 * 1024, QLatin1Char('x')) + QStringLiteral("\"}"));
    service.sendEvent(QStringLiteral(R"({"action":"exploded","order":{"id":"cc-2","version":"3"}})"));
    service.sendEvent(QStringLiteral(R"({"action":"sent","order":{"id":"cc-3","reference":"CC-3","version":1,"branchId":1}})"));

    // Frames arrive in order: once the last one is delivered, every earlier one was dealt with.
    ASSERT_TRUE(test::waitUntil([&] { return recorder.events.size() >= 2; }));
    // No event for cc-1 may be among them. The two are for cc-2 and cc-3, as an unknown action and
    // a version given as the text "3" do not stop an order from being delivered.
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0], (CallCenterLiveEvent{CallCenterLiveAction::unknown, {QStringLiteral("cc-2"), {}, 3, {}}}));
    EXPECT_EQ(recorder.events[1],
              (CallCenterLiveEvent{CallCenterLiveAction::sent, {QStringLiteral("cc-3"), QStringLiteral("CC-3"), 1, 1}}));
    EXPECT_EQ(service.connections, 1);
    EXPECT_EQ(recorder.connected, 1);
    EXPECT_TRUE(client.isConnected());
}

// Too large a frame costs the connection, not only the frame. The second connected report has to
// be awaited before the next send, which goes to the newest socket; two connections in all show
// that a single reconnect followed.
TEST_F(RealtimeFramesTest, AFrameOverTheSizeCapEndsTheConnectionAndOneReconnectFollows)
{
    CallCenterRealtimeClient client(apiBase(), {.reconnectBackoff = 20ms});
    Recorder recorder;
    test::await(client.connect({}, recorder.callbacks(), settings()));
    ASSERT_TRUE(test::waitUntil([&] { return recorder.connected == 1; }));

    service.sendEvent(QString(300 * 1024, QLatin1Char('x')));
    ASSERT_TRUE(test::waitUntil([&] { return recorder.connected == 2; }));
    service.sendEvent(QStringLiteral(R"({"action":"sent","order":{"id":"cc-4","version":1}})"));
    ASSERT_TRUE(test::waitUntil([&] { return recorder.events.size() == 1; }));
    EXPECT_EQ(recorder.events[0].order.id, QStringLiteral("cc-4"));
    EXPECT_EQ(service.connections, 2);
}

// Whichever step says no, the authorization request or the subscription, the controller must hear
// authorizationFailed once and connected not at all.
TEST_F(RealtimeFramesTest, RefusedSubscriptionsAndAuthorizationAnswersAreReported)
{
    struct Case
    {
        const char *name;
        SubscribeAnswer answer;
        test::HttpFixtureServer::Response authAnswer;
    };
    test::HttpFixtureServer::Response dropped;
    dropped.dropConnection = true;
    // A 307 asks the sender to repeat the POST with its body at the new address, and /elsewhere
    // below answers with a good auth text. A client that followed it would end up connected and
    // fail the case.
    test::HttpFixtureServer::Response redirect;
    redirect.status = 307;
    // Followed, the redirect would authorize: the token must not go on to another address.
    redirect.headers = {{"Location", auth.url(QStringLiteral("/elsewhere")).toLatin1()}};
    auth.on("POST", "/elsewhere", test::HttpFixtureServer::Response::json(200, R"({"auth":"key:signature"})"));
    // The 403 case carries a usable auth text, so the status alone has to count as a refusal. In
    // the one after it the auth value is an object where a text is needed.
    const Case cases[] = {
        {"bad signature", SubscribeAnswer::signatureError, test::HttpFixtureServer::Response::json(200, R"({"auth":"key:sig"})")},
        {"subscription error", SubscribeAnswer::subscriptionError,
         test::HttpFixtureServer::Response::json(200, R"({"auth":"key:sig"})")},
        {"403", SubscribeAnswer::succeeded, test::HttpFixtureServer::Response::json(403, R"({"auth":"key:sig"})")},
        {"no auth text", SubscribeAnswer::succeeded, test::HttpFixtureServer::Response::json(200, R"({"auth":{"x":1}})")},
        {"redirect", SubscribeAnswer::succeeded, redirect},
        {"connection dropped", SubscribeAnswer::succeeded, dropped},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.answer = c.answer;
        auth.on("POST", "/broadcasting/auth", c.authAnswer);
        CallCenterRealtimeClient client(apiBase(), {.reconnectBackoff = 20ms});
        Recorder recorder;
        test::await(client.connect({}, recorder.callbacks(), settings()));
        ASSERT_TRUE(test::waitUntil([&] { return recorder.authorizationFailed == 1; }));
        EXPECT_EQ(recorder.connected, 0);
        EXPECT_FALSE(client.isConnected());
    }
}

// Reads the pauses from the log in the order they were announced: a line with "Reconnecting to the
// channel service in 40 ms" gives 40, and lines that do not match are skipped.
QList<int> reconnectPauses(const test::LogCapture &log)
{
    const QRegularExpression pause(QStringLiteral("Reconnecting to the channel service in (\\d+) ms"));
    QList<int> found;
    for (const QString &line : log.lines()) {
        const QRegularExpressionMatch match = pause.match(line);
        if (match.hasMatch())
            found << match.captured(1).toInt();
    }
    return found;
}

// Each pause doubles the one before: 5, 10, 20, 40, 80, 160. The next doubling would give 320, and
// the cap holds it at 300. The eight pauses add up to 915 ms, so the 10 s limit is ample.
TEST_F(RealtimeFramesTest, FailedAttemptsWaitLongerEachTimeUpToACap)
{
    service.refuseAll = true;
    test::LogCapture log;
    CallCenterRealtimeClient client(apiBase(), {.reconnectBackoff = 5ms});
    Recorder recorder;
    test::await(client.connect({}, recorder.callbacks(), settings()));

    const auto pauses = [&] { return reconnectPauses(log); };
    ASSERT_TRUE(test::waitUntil([&] { return pauses().size() >= 8; }, 10s));
    EXPECT_EQ(pauses().mid(0, 8), (QList<int>{5, 10, 20, 40, 80, 160, 300, 300}));

    // Once the service lets it in, the client subscribes.
    service.refuseAll = false;
    ASSERT_TRUE(test::waitUntil([&] { return recorder.connected == 1; }, 10s));
}

// A service that ends every connection right after confirming the subscription is not called again
// at once, forever (each time with an authorization request and a catch-up): the pauses grow.
TEST_F(RealtimeFramesTest, ASubscriptionEndedAtOnceCountsAsAFailedAttempt)
{
    service.closeAfterSubscription = true;
    test::LogCapture log;
    CallCenterRealtimeClient client(apiBase(), {.reconnectBackoff = 5ms});
    Recorder recorder;
    test::await(client.connect({}, recorder.callbacks(), settings()));
    ASSERT_TRUE(test::waitUntil([&] { return reconnectPauses(log).size() >= 5; }, 10s));
    // The service confirms each subscription here, yet the pauses keep doubling. Starting afresh
    // at each confirmation would give 5 every time.
    EXPECT_EQ(reconnectPauses(log).mid(0, 5), (QList<int>{5, 10, 20, 40, 80}));
    // Each subscription that ended told the controller so.
    EXPECT_GE(recorder.lost, 5);
    EXPECT_EQ(recorder.lost, recorder.connected);
}

// The 4 MiB answer begins with a good auth text, so a client that read it in full would subscribe.
// It must instead stop at its limit, log that once and report a failed authorization.
TEST_F(RealtimeFramesTest, AnOversizedAuthorizationAnswerIsDroppedWhileItArrives)
{
    test::LogCapture log;
    auth.on("POST", "/broadcasting/auth",
            test::HttpFixtureServer::Response::json(200, R"({"auth":"key:signature","pad":")" + QByteArray(4 * 1024 * 1024, 'x') + "\"}"));
    CallCenterRealtimeClient client(apiBase(), {.reconnectBackoff = 20ms});
    Recorder recorder;
    test::await(client.connect({}, recorder.callbacks(), settings()));
    ASSERT_TRUE(test::waitUntil([&] { return recorder.authorizationFailed == 1; }, 10s));
    EXPECT_EQ(log.count(QStringLiteral("The authorization answer is too large")), 1);
    EXPECT_EQ(recorder.connected, 0);
    EXPECT_FALSE(service.received.join(QString()).contains(QLatin1String("pusher:subscribe")));
}

// In one case nothing accepts the connection, in the other an HTTP server without WebSocket
// support does. Both count as an unreachable service to retry, not as a failed authorization.
TEST_F(RealtimeFramesTest, ServicesThatCannotBeReachedAreRetried)
{
    const std::pair<const char *, quint16> cases[] = {
        {"nothing listens", test::HttpFixtureServer::closedPort()},
        {"no WebSocket server", auth.port()},
    };
    for (const auto &[name, port] : cases) {
        SCOPED_TRACE(name);
        test::LogCapture log;
        CallCenterRealtimeSettings unreachable = settings();
        unreachable.connection->port = port;
        CallCenterRealtimeClient client(apiBase(), {.reconnectBackoff = 5ms});
        Recorder recorder;
        test::await(client.connect({}, recorder.callbacks(), unreachable));
        ASSERT_TRUE(test::waitUntil([&] { return log.count(QStringLiteral("Reconnecting to the channel service in")) >= 3; }));
        // One attempt per pause: each failure schedules exactly one reconnect.
        const QStringList lines = log.lines();
        // Both counts come from one snapshot of the log. After three pauses there are three
        // attempts, or four when the next one has already begun; more than that would mean that a
        // failure had scheduled two reconnects.
        const auto attempts = lines.filter(QStringLiteral("Connecting to the channel service at")).size();
        const auto pauses = lines.filter(QStringLiteral("Reconnecting to the channel service in")).size();
        EXPECT_TRUE(attempts == pauses || attempts == pauses + 1) << attempts << " attempts, " << pauses << " pauses";
        EXPECT_EQ(recorder.connected, 0);
        EXPECT_EQ(recorder.authorizationFailed, 0);
    }
}

} // namespace
