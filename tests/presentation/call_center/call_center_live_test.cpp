// The call-center controller over the real realtime client and the demo backend's realtime server.
#include "call_center_test_support.h"
#include "support/demo_backend.h"

#include "support/http_fixture_server.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

using test::DemoBackend;

namespace {

// Runs the controller over real web sockets against one demo backend shared by the suite. Most
// tests get their cubit from a helper that returns after the connection is up and its queued work
// is done. That helper polls once an hour, so a change seen within seconds came over the channel
// or from the catch-up after a reconnection. The last test builds its own cubits with a short
// interval, to show polling taking over when the channel is not live. Because the backend outlives
// each test, orders are looked up by id and not counted.
class CallCenterLiveTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { backend = new DemoBackend; }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }
    void SetUp() override { env.signIn(DemoBackend::companyCode, DemoBackend::cashier, DemoBackend::password); }

    static QString sendOrder(int branchId = 1)
    {
        const QByteArray answer =
            backend->admin("/admin/call-center/orders", QStringLiteral(R"({"branchId": %1})").arg(branchId).toUtf8());
        return QString::fromStdString(JsonRead::parse(answer).at("data").at("id").get<std::string>());
    }

    // Pass a timing to change how the client reconnects; the default argument keeps the client's
    // own values.
    std::unique_ptr<CallCenterCubit> liveCubit(CallCenterRealtimeTiming timing = {})
    {
        auto client = std::make_shared<CallCenterRealtimeClient>(QUrl(backend->baseUrl()), timing);
        auto cubit = std::make_unique<CallCenterCubit>(
            env.repository, CallCenterLiveLink::over(client),
            CallCenterCubitContext{&env.session, &env.api.context, std::chrono::hours(1)});
        test::await(cubit->start());
        // EXPECT is used because ASSERT can only return from a void function. A failed connection
        // therefore still hands the cubit back, and a test that depends on it can assert
        // liveConnected again.
        EXPECT_TRUE(test::waitUntil([&] { return cubit->state().liveConnected; }, std::chrono::seconds(10)));
        // The catch-up queued by the connection runs first; an order it finds is listed without notice.
        test::await(cubit->settled());
        return cubit;
    }

    static DemoBackend *backend;
    test::CallCenterEnv env{backend->baseUrl()};
};
DemoBackend *CallCenterLiveTest::backend = nullptr;

TEST_F(CallCenterLiveTest, AnOrderArrivesLiveWithANotice)
{
    const auto cubit = liveCubit();
    ASSERT_TRUE(cubit->state().liveConnected);
    EXPECT_FALSE(cubit->state().polling);
    // Sent only after the helper has settled, so the order arrives as an event and not as part of
    // the catch-up, which lists without a notice.
    const QString id = sendOrder();
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().find(id) != nullptr; }, std::chrono::seconds(10)));
    ASSERT_TRUE(cubit->state().notice.has_value());
    EXPECT_EQ(cubit->state().notice->kind, CallCenterNoticeKind::arrived);
    EXPECT_EQ(cubit->state().notice->reference, cubit->state().find(id)->reference);

    // Moved away live: gone, with its notice.
    backend->admin("/admin/call-center/orders/" + id.toUtf8() + "/move", R"({"branchId": 2})");
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().find(id) == nullptr; }, std::chrono::seconds(10)));
    EXPECT_EQ(cubit->state().notice->kind, CallCenterNoticeKind::moved);
}

TEST_F(CallCenterLiveTest, EachReconnectionCatchesUpWithWhatChangedMeanwhile)
{
    CallCenterRealtimeTiming timing;
    // Long enough for a change to land while the channel is down.
    timing.reconnectBackoff = std::chrono::milliseconds(1500);
    const auto cubit = liveCubit(timing);
    const QString id = sendOrder();
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().find(id) != nullptr; }, std::chrono::seconds(10)));

    // Three rounds show that every reconnection catches up, not just the first one.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Read anew in each round, because each round adds one update: an order at version 1 would
        // end the rounds at 2, 3 and 4.
        const int before = cubit->state().find(id)->version;
        // The connection is cut without a close frame: the change below is published to nobody, and
        // only the catch-up after the reconnection can bring it.
        backend->admin("/admin/realtime/drop", "{}");
        backend->admin("/admin/call-center/orders/" + id.toUtf8() + "/update", "{}");
        ASSERT_TRUE(test::waitUntil(
            [&] {
                // The order is looked up again on each check and tested for null, so the wait does
                // not rely on a pointer taken before the list was refreshed.
                const CallCenterOrderEntity *order = cubit->state().find(id);
                return order && order->version == before + 1;
            },
            std::chrono::seconds(15)));
        EXPECT_TRUE(cubit->state().find(id)->updatedByCallCenter);
        // Shows that the channel itself came back, so the change was not brought by a fallback to
        // polling.
        EXPECT_TRUE(cubit->state().liveConnected);
    }
}

TEST_F(CallCenterLiveTest, AClose4001FallsBackToPolling)
{
    const auto cubit = liveCubit();
    // The cubit is already live here, so this covers losing a working channel and not a failure
    // during start().
    backend->admin("/admin/realtime/close", R"({"code": 4001, "reason": "application does not exist"})");
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().polling; }, std::chrono::seconds(10)));
    EXPECT_FALSE(cubit->state().liveConnected);
}

// A channel service that says hello and then never confirms a subscription.
class SilentChannelService
{
public:
    SilentChannelService()
    {
        // Port 0 lets the system choose a free port, which port() reports afterwards.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, [this] {
            // One signal may stand for several waiting sockets, so the queue is emptied each time.
            while (QWebSocket *socket = m_server.nextPendingConnection()) {
                // The server does not own the sockets it hands out; the parent makes them go away
                // with it.
                socket->setParent(&m_server);
                // The data field is itself a JSON text inside a string, hence the escaped quotes.
                // Nothing reads from the socket, so a subscription request gets no answer.
                socket->sendTextMessage(QStringLiteral(
                    R"({"event":"pusher:connection_established","data":"{\"socket_id\":\"7.11\",\"activity_timeout\":120}"})"));
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QWebSocketServer m_server{QStringLiteral("silent"), QWebSocketServer::NonSecureMode};
};

// Whenever the channel is not subscribed the branch polls, and an order created meanwhile appears
// with its notice: a service that cannot be reached, one that never confirms the subscription, and
// one that drops a live connection (and stays away for a while).
TEST_F(CallCenterLiveTest, NotLiveMeansPollingAndNewOrdersStillArriveWithTheirNotice)
{
    SilentChannelService silent;
    const quint16 closed = test::HttpFixtureServer::closedPort();
    const struct
    {
        const char *name;
        // Left empty, the port from the backend's own settings stays in use.
        std::optional<quint16> servicePort;
        bool dropAfterLive;
    } cases[] = {
        {"the service cannot be reached", closed, false},
        {"the service never confirms the subscription", silent.port(), false},
        {"the live connection drops", std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CallCenterRealtimeTiming timing;
        // Five seconds is longer than the waits that follow the drop (400 ms and 1200 ms), so the
        // channel should not be back before the new order has to appear.
        timing.reconnectBackoff = std::chrono::seconds(5);
        timing.handshakeTimeout = std::chrono::milliseconds(500);
        auto client = std::make_shared<CallCenterRealtimeClient>(QUrl(backend->baseUrl()), timing);
        CallCenterLiveLink link = CallCenterLiveLink::over(client);
        if (c.servicePort) {
            // Wraps the real connect to redirect it to the case's port. The init capture copies
            // the original function before the assignment replaces it; reading link.connect inside
            // the lambda would call the wrapper again. The connection settings must be present, as
            // they are dereferenced.
            link.connect = [inner = link.connect, port = *c.servicePort](RealtimeHeaders headers,
                                                                         CallCenterRealtimeCallbacks callbacks,
                                                                         CallCenterRealtimeSettings settings) {
                settings.connection->port = port;
                return inner(std::move(headers), std::move(callbacks), std::move(settings));
            };
        }
        const auto interval = std::chrono::milliseconds(400);
        CallCenterCubit cubit(env.repository, link, CallCenterCubitContext{&env.session, &env.api.context, interval});
        test::await(cubit.start());
        if (c.dropAfterLive) {
            ASSERT_TRUE(test::waitUntil([&] { return cubit.state().liveConnected; }, std::chrono::seconds(10)));
            backend->admin("/admin/realtime/drop", "{}");
        }
        // One interval, 400 ms, is shorter than the 500 ms handshake timeout, so polling is
        // expected without waiting for that timeout to run out.
        ASSERT_TRUE(test::waitUntil([&] { return cubit.state().polling && !cubit.state().liveConnected; }, interval));
        // Work already queued is finished before the order is created, so the order is new to the
        // list and must bring a notice.
        test::await(cubit.settled());

        const QString id = sendOrder();
        // Three intervals, 1200 ms, leave room for more than one poll.
        ASSERT_TRUE(test::waitUntil([&] { return cubit.state().find(id) != nullptr; }, interval * 3));
        ASSERT_TRUE(cubit.state().notice.has_value());
        EXPECT_EQ(cubit.state().notice->kind, CallCenterNoticeKind::arrived);
        EXPECT_EQ(cubit.state().notice->reference, cubit.state().find(id)->reference);
        EXPECT_FALSE(cubit.state().liveConnected);
        // Closed before the next case sets up its own client and cubit on the same env and
        // backend.
        cubit.close();
    }
}

} // namespace
