/*
 * Checks reachability probing from the HTTP requests up to the offline flag. ConnectionChecker
 * sends HEAD requests to several endpoints and reports a connection once one of them answers;
 * while it has a listener it repeats this at an interval and signals changes of status.
 * ConnectivityMonitor holds such a subscription and copies the status into NoInternetController,
 * and InternetConnectivityService asks the same checker for a single probe. The tests run on real
 * time against a fixture server, so their delays, timeouts and limits depend on one another and
 * have to be changed together.
 */
#include "support/api_test_env.h"

#include "core/network/connectivity_monitor.h"
#include "core/network/internet_connectivity_service.h"
#include "core/no_internet/no_internet_controller.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using test::HttpFixtureServer;
using Response = HttpFixtureServer::Response;

namespace {

// Short times keep the tests quick: a probe gives up after 400 ms and monitoring repeats every 100
// ms. System reports are off so that network changes on the machine running the tests cannot start
// extra probes and upset the counts; a test that needs a report passes it in by hand.
ConnectionChecker::Options fastOptions()
{
    ConnectionChecker::Options options;
    options.probeTimeout = std::chrono::milliseconds(400);
    options.checkInterval = std::chrono::milliseconds(100);
    options.useSystemNetworkReports = false;
    return options;
}

// Stands for an endpoint that cannot be reached: a loopback address on a port meant to have no
// listener.
QUrl closedUrl()
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(HttpFixtureServer::closedPort()));
}

Response withStatus(int status)
{
    return Response::text(status, "");
}

// The server stays silent, so the checker's own probe timeout has to end the wait.
Response hanging()
{
    Response response;
    response.hang = true;
    return response;
}

// The connection ends without an HTTP status, which counts as no answer, unlike an error status
// such as 503.
Response dropped()
{
    Response response;
    response.dropConnection = true;
    return response;
}

TEST(ConnectionCheckerTest, AnyHttpAnswerFromAnyEndpointMeansReachable)
{
    HttpFixtureServer server;
    const QUrl answering(server.url(QStringLiteral("/one")));
    // Error and redirect statuses count as well, because they prove that a server was reached. The
    // answering endpoint sits between two closed ones, so neither a failure before it nor one
    // after it may decide the result.
    for (int status : {200, 204, 301, 404, 503}) {
        server.on("HEAD", "/one", withStatus(status));
        ConnectionChecker checker({closedUrl(), answering, closedUrl()}, fastOptions());
        EXPECT_TRUE(test::await(checker.hasInternetAccess())) << status;
    }
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().last().method, QByteArray("HEAD"));

    ConnectionChecker nobody({closedUrl(), closedUrl(), closedUrl()}, fastOptions());
    EXPECT_FALSE(test::await(nobody.hasInternetAccess()));

    server.on("HEAD", "/one", dropped());
    ConnectionChecker droppedOnly({answering}, fastOptions());
    EXPECT_FALSE(test::await(droppedOnly.hasInternetAccess()));

    // An empty endpoint list has to finish with false instead of waiting for an answer that cannot
    // come.
    ConnectionChecker none({}, fastOptions());
    EXPECT_FALSE(test::await(none.hasInternetAccess()));
}

TEST(ConnectionCheckerTest, ProbesRunAtOnceAndASilentEndpointCountsAsNoAnswer)
{
    HttpFixtureServer server;
    Response slow = withStatus(200);
    slow.delay = std::chrono::milliseconds(500);
    ConnectionChecker::Options options = fastOptions();
    // The usual 400 ms timeout would cut off the 500 ms answers, so it is raised well above them.
    // Run in sequence the three probes would need 1500 ms and together about 500 ms; the 1400 ms
    // limit below separates the two.
    options.probeTimeout = std::chrono::seconds(3);
    ConnectionChecker parallel(test::probeUrls(server), options);
    server.on("HEAD", "/probe-a", slow);
    server.on("HEAD", "/probe-b", slow);
    server.on("HEAD", "/probe-c", slow);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(test::await(parallel.hasInternetAccess()));
    // One after the other would take three delays.
    EXPECT_LT(clock.elapsed(), 1400);
    EXPECT_EQ(server.requests().size(), 3);

    // A silent endpoint does not hold up one that answers...
    server.on("HEAD", "/silent", hanging());
    server.on("HEAD", "/fast", withStatus(204));
    ConnectionChecker mixed({QUrl(server.url(QStringLiteral("/silent"))), QUrl(server.url(QStringLiteral("/fast")))},
                            options);
    clock.restart();
    EXPECT_TRUE(test::await(mixed.hasInternetAccess()));
    // The silent endpoint would hold its probe for the full 3 seconds, so finishing within 2.5
    // shows that the first answer settles the result.
    EXPECT_LT(clock.elapsed(), 2500);

    // ...and alone it gives up after the timeout.
    ConnectionChecker silent({QUrl(server.url(QStringLiteral("/silent"))), closedUrl()}, fastOptions());
    clock.restart();
    EXPECT_FALSE(test::await(silent.hasInternetAccess()));
    // Back on the 400 ms timeout. The bound is a little lower so that a timer firing slightly
    // early does not fail the test.
    EXPECT_GE(clock.elapsed(), 350);
}

TEST(ConnectionCheckerTest, StatusStreamEmitsOnlyChangesAndOnlyWhileSomebodyListens)
{
    HttpFixtureServer server;
    server.setFallback([](const HttpFixtureServer::Request &) { return withStatus(200); });
    ConnectionChecker checker(test::probeUrls(server), fastOptions());
    // The two signals measure different things: probeFinished comes once per round, however many
    // endpoints the round asks, while statusChanged comes when a round's outcome differs from the
    // last known status.
    QSignalSpy changes(&checker, &ConnectionChecker::statusChanged);
    QSignalSpy probes(&checker, &ConnectionChecker::probeFinished);

    // Without a listener a probe records the status but tells nobody, and nothing probes by itself.
    EXPECT_TRUE(test::await(checker.hasInternetAccess()));
    EXPECT_EQ(checker.lastStatus(), ConnectionStatus::connected);
    // Three intervals long, so a checker that monitored without a listener would have raised the
    // probe count by now.
    test::spin(std::chrono::milliseconds(300));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(probes.count(), 1);

    {
        // The subscription lives as long as this block; its destruction at the closing brace is
        // what removes the listener.
        ConnectionChecker::Subscription subscription = checker.listen();
        EXPECT_EQ(checker.listenerCount(), 1);
        // Monitoring probes at once and every interval after; an unchanged status is not repeated.
        ASSERT_TRUE(test::waitUntil([&] { return probes.count() >= 4; }));
        // The status was already known as connected from the probe before the subscription, so
        // even the first monitored round is no change.
        EXPECT_EQ(changes.count(), 0);

        server.setFallback([](const HttpFixtureServer::Request &) { return dropped(); });
        ASSERT_TRUE(test::waitUntil([&] { return changes.count() == 1; }));
        EXPECT_EQ(changes.at(0).at(0).value<ConnectionStatus>(), ConnectionStatus::disconnected);
        // Waits for three more failed rounds to show that a continuing outage is reported once.
        const qsizetype probesBefore = probes.count();
        ASSERT_TRUE(test::waitUntil([&] { return probes.count() >= probesBefore + 3; }));
        EXPECT_EQ(changes.count(), 1);

        server.setFallback([](const HttpFixtureServer::Request &) { return withStatus(404); });
        ASSERT_TRUE(test::waitUntil([&] { return changes.count() == 2; }));
        EXPECT_EQ(changes.at(1).at(0).value<ConnectionStatus>(), ConnectionStatus::connected);
    }

    // The last listener gone, monitoring stops.
    EXPECT_EQ(checker.listenerCount(), 0);
    // Lets a round that was already running finish before the count is taken. The next wait covers
    // four intervals, in which no further round may end.
    test::spin(std::chrono::milliseconds(150));
    const qsizetype settled = probes.count();
    test::spin(std::chrono::milliseconds(400));
    EXPECT_EQ(probes.count(), settled);
}

TEST(ConnectionCheckerTest, SystemReportsActWithoutWaitingForTheInterval)
{
    HttpFixtureServer server;
    server.setFallback([](const HttpFixtureServer::Request &) { return withStatus(200); });
    ConnectionChecker::Options options = fastOptions();
    // With a minute between rounds, a second probe during this test can come from a system report
    // and not from the timer.
    options.checkInterval = std::chrono::seconds(60);
    ConnectionChecker checker(test::probeUrls(server), options);
    QSignalSpy changes(&checker, &ConnectionChecker::statusChanged);
    QSignalSpy probes(&checker, &ConnectionChecker::probeFinished);

    // Nobody listening: reports are ignored.
    checker.handleSystemReport(SystemNetworkReport::noNetwork);
    // The status is still unset rather than disconnected, so an ignored report leaves no trace.
    EXPECT_FALSE(checker.lastStatus());

    ConnectionChecker::Subscription subscription = checker.listen();
    ASSERT_TRUE(test::waitUntil([&] { return probes.count() == 1; }));
    // Here no probe ran before listening, so going from an unknown status to connected does count
    // as a change.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<ConnectionStatus>(), ConnectionStatus::connected);

    // Cable pulled: disconnected at once, no probe.
    checker.handleSystemReport(SystemNetworkReport::noNetwork);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<ConnectionStatus>(), ConnectionStatus::disconnected);
    EXPECT_EQ(probes.count(), 1);

    // Only Bluetooth: nothing happens.
    checker.handleSystemReport(SystemNetworkReport::bluetoothOnly);
    test::spin(std::chrono::milliseconds(200));
    EXPECT_EQ(probes.count(), 1);

    // An interface came up: a probe runs now, long before the interval.
    checker.handleSystemReport(SystemNetworkReport::interfaces);
    // The 3 second limit is far below the 60 second interval, so the timer cannot satisfy this
    // wait.
    ASSERT_TRUE(test::waitUntil([&] { return changes.count() == 3; }, std::chrono::seconds(3)));
    EXPECT_EQ(changes.at(2).at(0).value<ConnectionStatus>(), ConnectionStatus::connected);
    EXPECT_EQ(probes.count(), 2);
}

TEST(ConnectivityMonitorTest, FeedsTheOfflineFlagUntilStopped)
{
    HttpFixtureServer server;
    server.setFallback([](const HttpFixtureServer::Request &) { return dropped(); });
    ConnectionChecker checker(test::probeUrls(server), fastOptions());
    NoInternetController controller;
    QSignalSpy flagChanges(&controller, &NoInternetController::connectedChanged);
    // The flag starts as connected before any probe has run, so the offline state is not assumed
    // at startup.
    EXPECT_TRUE(controller.isConnected());

    ConnectivityMonitor monitor(checker, controller);
    monitor.start();
    ASSERT_TRUE(test::waitUntil([&] { return !controller.isConnected(); }));
    EXPECT_TRUE(monitor.isListening());
    EXPECT_EQ(checker.listenerCount(), 1);

    server.setFallback([](const HttpFixtureServer::Request &) { return withStatus(200); });
    ASSERT_TRUE(test::waitUntil([&] { return controller.isConnected(); }));
    // Gives monitoring time for further successful rounds. The count stays at 2, one change to
    // offline and one back.
    test::spin(std::chrono::milliseconds(300));
    EXPECT_EQ(flagChanges.count(), 2);

    // Restarting keeps a single subscription.
    monitor.start();
    // Waits because the subscription need not be in place when start returns.
    ASSERT_TRUE(test::waitUntil([&] { return monitor.isListening(); }));
    EXPECT_EQ(checker.listenerCount(), 1);

    monitor.stop();
    EXPECT_EQ(checker.listenerCount(), 0);
    // Probes would now fail, but after stop nobody passes the result on and the flag keeps its
    // last value.
    server.setFallback([](const HttpFixtureServer::Request &) { return dropped(); });
    test::spin(std::chrono::milliseconds(400));
    EXPECT_TRUE(controller.isConnected());
}

TEST(ConnectivityMonitorTest, StopBeforeTheFirstProbeEndsLeavesNoSubscription)
{
    HttpFixtureServer server;
    Response slow = withStatus(200);
    // Keeps the first probe running long enough for stop to be called while it is still under way.
    slow.delay = std::chrono::milliseconds(200);
    server.setFallback([slow](const HttpFixtureServer::Request &) { return slow; });
    ConnectionChecker checker(test::probeUrls(server), fastOptions());
    NoInternetController controller;
    ConnectivityMonitor monitor(checker, controller);
    QSignalSpy probes(&checker, &ConnectionChecker::probeFinished);
    monitor.start();
    monitor.stop();
    ASSERT_TRUE(test::waitUntil([&] { return probes.count() == 1; }));
    // The running probe is allowed to finish, but its end must not lead to a subscription. A late
    // one would probe at once and finish after about 200 ms, within this wait, and raise the count
    // to 2.
    test::spin(std::chrono::milliseconds(300));
    EXPECT_EQ(checker.listenerCount(), 0);
    EXPECT_FALSE(monitor.isListening());
    EXPECT_EQ(probes.count(), 1);
}

TEST(NoInternetControllerTest, NotifiesOnlyOnChange)
{
    NoInternetController controller;
    QSignalSpy changes(&controller, &NoInternetController::connectedChanged);
    // The controller already starts as connected, so this call is no change. Of the four calls the
    // second and the fourth signal, carrying false and then true.
    controller.setConnected(true);
    controller.setConnected(false);
    controller.setConnected(false);
    controller.setConnected(true);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_FALSE(changes.at(0).at(0).toBool());
    EXPECT_TRUE(changes.at(1).at(0).toBool());
}

TEST(InternetConnectivityServiceTest, AnswersWithOneProbeOfTheSharedChecker)
{
    HttpFixtureServer server;
    ConnectionChecker checker(test::probeUrls(server), fastOptions());
    InternetConnectivityService service(checker);
    EXPECT_TRUE(test::await(service.hasConnection()));
    // One probe sends a request to each of the three probe addresses. The outcome is stored in the
    // shared checker, so its other users see it too.
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(checker.lastStatus(), ConnectionStatus::connected);
}

} // namespace
