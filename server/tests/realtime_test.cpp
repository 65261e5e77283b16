/*
 * Tests the server's Pusher-style WebSocket endpoint from the client side: handshake, refusals,
 * private channel signatures, activity timeouts and the admin commands that close, drop or mute
 * connections. WsClient records each text message and the close code, and the tests wait on that
 * record through waitUntil, which keeps the event loop turning. A test waits for the connection
 * message before it uses the socket id or subscribes. HTTP calls go through TestServer, so one
 * test can cause a change over HTTP and watch it arrive on the socket.
 */
#include "realtime/pusher_server.h"
#include "support/test_server.h"

#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vds;
using namespace vds::test;

namespace {

// A bare protocol client that records what the server says.
struct WsClient {
    // The socket's handlers hold a pointer to this object, so a client must stay where it was
    // constructed while its socket lives.
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    std::vector<Json> messages;
    int closeCode = -1;
    bool closed = false;

    explicit WsClient(const QString &url)
    {
        // The handlers are connected before open(), so the first message and an early close are
        // recorded too.
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived, [this](const QString &text) {
            // Parsing does not throw here: bad text is stored as a discarded value, which find()
            // passes over because it is not an object.
            messages.push_back(Json::parse(text.toStdString(), nullptr, false));
        });
        QObject::connect(socket.get(), &QWebSocket::disconnected, [this] {
            closed = true;
            closeCode = socket->closeCode();
        });
        socket->open(QUrl(url));
    }

    // Returns the earliest message with that event name, or null. The pointer refers into the
    // vector, and a later message can move its elements, so use it before events are processed
    // again.
    const Json *find(const std::string &event) const
    {
        for (const Json &message : messages) {
            if (message.is_object() && message.value("event", "") == event) {
                return &message;
            }
        }
        return nullptr;
    }
    // Looks at the whole record, so it succeeds at once when the event came in earlier. It cannot
    // be used to wait for a second event of the same name.
    bool waitFor(const std::string &event, int timeoutMs = 5000)
    {
        return waitUntil([&] { return find(event) != nullptr; }, timeoutMs);
    }
    // Needs the handshake to have arrived, since the result of find() is used without a null
    // check. The data field is JSON inside a string and has to be parsed a second time.
    QString socketId() const
    {
        const Json data = Json::parse(find("pusher:connection_established")->at("data").get<std::string>());
        return fromStd(data["socket_id"].get<std::string>());
    }
    void send(const Json &message) { socket->sendTextMessage(fromStd(message.dump())); }
};

// The defaults make a URL the server accepts, and a test replaces just the part it wants refused.
// Key and query are filled in by one arg() call, so a percent sign in the key is not taken for a
// placeholder.
QString wsUrl(TestServer &server, const QString &key = QStringLiteral("vantro-demo-key"),
              const QString &query = QStringLiteral("?protocol=7&client=test&version=1.0"))
{
    return QStringLiteral("ws://127.0.0.1:%1/app/%2%3").arg(server.port()).arg(key, query);
}

}  // namespace

// Needs no server, because the signature depends only on the four arguments. The result is the app
// key, a colon and the hex digest, the form a client sends as auth.
TEST(ServerRealtime, SignatureMatchesTheOfficialTestVector)
{
    EXPECT_EQ(PusherServer::authSignature(QStringLiteral("278d425bdf160c739803"), "7ad3773142a6692b25b8",
                                          QStringLiteral("1234.1234"), QStringLiteral("private-foobar")),
              QStringLiteral("278d425bdf160c739803:58df8b0c36d6982b82c3ecf6b4662e34fe8c25bba48f5369f135bf843651c3a4"));
}

TEST(ServerRealtime, HandshakeAnnouncesSocketIdAndActivityTimeout)
{
    TestServer server;
    WsClient client(wsUrl(server));
    ASSERT_TRUE(client.waitFor("pusher:connection_established"));
    const Json &established = *client.find("pusher:connection_established");
    ASSERT_TRUE(established["data"].is_string()) << "data is double-encoded";
    const Json data = Json::parse(established["data"].get<std::string>());
    EXPECT_TRUE(PusherServer::validSocketId(fromStd(data["socket_id"].get<std::string>())));
    EXPECT_EQ(data["activity_timeout"], 120);
}

TEST(ServerRealtime, RefusedConnectionsCloseWithTheProtocolCodes)
{
    TestServer server;
    // Each URL breaks one thing: an unknown key, an unsupported protocol number, and no protocol
    // number at all.
    const struct {
        QString url;
        int code;
    } cases[] = {
        {wsUrl(server, QStringLiteral("wrong-key")), 4001},
        {wsUrl(server, QStringLiteral("vantro-demo-key"), QStringLiteral("?protocol=6")), 4007},
        {wsUrl(server, QStringLiteral("vantro-demo-key"), QStringLiteral("?client=test")), 4008},
    };
    for (const auto &c : cases) {
        WsClient client(c.url);
        ASSERT_TRUE(waitUntil([&] { return client.closed; })) << c.code;
        EXPECT_EQ(client.closeCode, c.code);
        // The code has to arrive twice, in an error message and in the close frame. The message is
        // already on record once the socket has closed.
        ASSERT_TRUE(client.find("pusher:error") != nullptr) << c.code;
        EXPECT_EQ((*client.find("pusher:error"))["data"]["code"], c.code);
    }
}

TEST(ServerRealtime, PrivateChannelNeedsTheAuthEndpointSignature)
{
    TestServer server;
    server.signIn();
    const Json realtime = server.get(QStringLiteral("/call-center/realtime")).data();
    const QString channel = fromStd(realtime["channel"].get<std::string>());
    EXPECT_EQ(realtime["event"], "call-center-order.changed");
    EXPECT_EQ(realtime["connection"]["port"], server.port());

    WsClient client(wsUrl(server));
    ASSERT_TRUE(client.waitFor("pusher:connection_established"));
    // The key is right but the signature is not. The refusal leaves the connection open, and the
    // same client subscribes properly further down.
    client.send({{"event", "pusher:subscribe"}, {"data", {{"channel", toStd(channel)}, {"auth", "vantro-demo-key:00"}}}});
    ASSERT_TRUE(client.waitFor("pusher:subscription_error"));
    EXPECT_EQ(server.server().realtime().subscriberCount(channel), 0);

    // The signature covers both the socket id and the channel, so the id must be that of the
    // client that will subscribe.
    const QByteArray form = "socket_id=" + client.socketId().toLatin1() + "&channel_name=" + QUrl::toPercentEncoding(channel);
    // The explicit content type replaces the JSON default that TestServer sends.
    const Reply auth = server.post(QStringLiteral("/broadcasting/auth"), form,
                                   {{"Content-Type", "application/x-www-form-urlencoded"}});
    ASSERT_EQ(auth.status, 200) << auth.raw.toStdString();
    client.send({{"event", "pusher:subscribe"}, {"data", {{"channel", toStd(channel)}, {"auth", auth.json["auth"]}}}});
    ASSERT_TRUE(client.waitFor("pusher_internal:subscription_succeeded"));

    // Another branch's channel is not handed out, nor is a malformed socket id.
    const Reply foreign = server.post(QStringLiteral("/broadcasting/auth"),
                                      "socket_id=" + client.socketId().toLatin1() + "&channel_name=private-call-center.branch.2",
                                      {{"Content-Type", "application/x-www-form-urlencoded"}});
    // signIn() registered the device at branch 1, so a request for branch 2 is well formed but
    // forbidden.
    EXPECT_EQ(foreign.status, 403);
    EXPECT_EQ(server.post(QStringLiteral("/broadcasting/auth"), QByteArray("socket_id=abc&channel_name=x"),
                          {{"Content-Type", "application/x-www-form-urlencoded"}})
                  .status,
              422);

    // Every call-center change reaches the channel.
    const Reply created = server.admin("POST", QStringLiteral("/admin/call-center/orders"), Json{{"branchId", 1}});
    // The event may come in while the HTTP call is still waiting for its answer. That does no
    // harm, because waitFor() searches what is already recorded.
    ASSERT_TRUE(client.waitFor("call-center-order.changed"));
    const Json &event = *client.find("call-center-order.changed");
    EXPECT_EQ(event["channel"], toStd(channel));
    const Json payload = Json::parse(event["data"].get<std::string>());
    EXPECT_EQ(payload["action"], "sent");
    EXPECT_EQ(payload["order"]["id"], created.data()["id"]);
    EXPECT_EQ(payload["order"]["version"], 1);
    EXPECT_EQ(payload["order"]["branchId"], 1);
}

TEST(ServerRealtime, PingPongAndSilentClientsAreClosedWith4201)
{
    // With one second of silence and 300 ms for the answer, the close is due after about 1.3
    // seconds, well inside the waits below.
    TestServer server([](ServerOptions &o) {
        o.activityTimeoutSeconds = 1;
        o.pongTimeoutMs = 300;
    });
    WsClient client(wsUrl(server));
    ASSERT_TRUE(client.waitFor("pusher:connection_established"));
    // A ping from the client must be answered, which is separate from the server's own ping that
    // follows.
    client.send({{"event", "pusher:ping"}, {"data", Json::object()}});
    ASSERT_TRUE(client.waitFor("pusher:pong"));
    // This client never answers the server's ping.
    ASSERT_TRUE(client.waitFor("pusher:ping", 3000));
    ASSERT_TRUE(waitUntil([&] { return client.closed; }, 3000));
    EXPECT_EQ(client.closeCode, 4201);
}

TEST(ServerRealtime, ShutdownClosesWith4200AndAdminWithTheChosenCode)
{
    TestServer server;
    WsClient first(wsUrl(server));
    ASSERT_TRUE(first.waitFor("pusher:connection_established"));
    ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/realtime/close"), Json{{"code", 4100}}).status, 200);
    ASSERT_TRUE(waitUntil([&] { return first.closed; }));
    EXPECT_EQ(first.closeCode, 4100);
    // 77 is no acceptable close code, so the request itself is refused.
    EXPECT_EQ(server.admin("POST", QStringLiteral("/admin/realtime/close"), Json{{"code", 77}}).status, 422);

    WsClient second(wsUrl(server));
    ASSERT_TRUE(second.waitFor("pusher:connection_established"));
    // The fixture's destructor calls stop() again on the same server, so stop() has to bear a
    // second call.
    server.server().stop();
    ASSERT_TRUE(waitUntil([&] { return second.closed; }));
    EXPECT_EQ(second.closeCode, 4200);
}

TEST(ServerRealtime, AdminDropsConnectionsAndMutesOnlyTheOpenOnes)
{
    TestServer server;
    WsClient dropped(wsUrl(server));
    ASSERT_TRUE(dropped.waitFor("pusher:connection_established"));
    ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/realtime/drop")).status, 200);
    ASSERT_TRUE(waitUntil([&] { return dropped.closed; }));
    EXPECT_NE(dropped.closeCode, 4200) << "no close frame, so no protocol code";
    EXPECT_LT(dropped.closeCode, 4000);

    // The order matters: this client connects before the mute command and the next one after it,
    // so only this one may go silent.
    WsClient muted(wsUrl(server));
    ASSERT_TRUE(muted.waitFor("pusher:connection_established"));
    ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/realtime/mute")).status, 200);
    WsClient later(wsUrl(server));
    ASSERT_TRUE(later.waitFor("pusher:connection_established"));
    muted.send({{"event", "pusher:ping"}, {"data", Json::object()}});
    later.send({{"event", "pusher:ping"}, {"data", Json::object()}});
    ASSERT_TRUE(later.waitFor("pusher:pong"));
    // The muted one asked first, on the same server loop, and still has no answer.
    muted.send({{"event", "pusher:ping"}, {"data", Json::object()}});
    later.send({{"event", "pusher:ping"}, {"data", Json::object()}});
    // Three messages are the handshake and two pongs. By the second pong, the server has had a
    // full round in which to answer the muted client's first ping.
    ASSERT_TRUE(waitUntil([&] { return later.messages.size() >= 3; }));
    EXPECT_EQ(muted.find("pusher:pong"), nullptr);
    EXPECT_FALSE(muted.closed);

    const auto status = server.admin("GET", QStringLiteral("/admin/status"));
    // The muted client still counts as connected. The dropped one counts only among the three
    // opened.
    EXPECT_EQ(status.data()["realtimeConnections"], 2);
    EXPECT_EQ(status.data()["realtimeConnectionsOpened"], 3);
}
