/*
 * Checks what the shell lays over its page: the connection banner, the pending-orders prompt, the
 * offline-session marker and the offer to sign in online. The tests build a ShellRig, change state
 * in its controllers or in the answers of its loopback servers, and read the widgets. State flows
 * from the controllers to the overlay, while clicks flow back into the controllers, the order
 * queue and the backend. Where a probe, a database read or an upload lies in between, the tests
 * wait for a condition with a time limit; a change made directly on a controller is mostly checked
 * straight after the call.
 */
#include "core/app_shell/app_shell_overlay.h"
#include "core/app_shell/app_update_overlay.h"
#include "core/app_shell/no_internet_banner.h"
#include "core/app_shell/offline_session_marker.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_routes.h"
#include "core/routing/login_prefill.h"
#include "core/widgets/app_alert.h"
#include "core/app_shell/pending_orders_sync_notification.h"
#include "core/localization/s.h"
#include "core/network/connectivity_monitor.h"
#include "core/no_internet/no_internet_controller.h"
#include "core/pending_orders/pending_orders_sync_controller.h"
#include "core/session/auth_session_holder.h"
#include "data/core/database/app_database.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/repositories/orders_repository_impl.h"
#include "core/widgets/app_button.h"

#include "support/api_test_env.h"
#include "support/temp_dir.h"
#include "ui_test_support.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Response = test::HttpFixtureServer::Response;

namespace {

const QByteArray bulkPath = "/api/v1/orders/bulk";

// A small cash order whose subtotal equals its total.
PlaceOrderRequest cashOrder(double total)
{
    PlaceOrderRequest request;
    request.channelId = 1;
    request.subtotal = total;
    request.total = total;
    request.payment = PlaceOrderPaymentRequest{QStringLiteral("Cash"), 1, std::nullopt};
    return request;
}

// The shell over a loopback backend and probes, a real order queue in a temporary database, and the
// process-wide controllers it listens to.
struct ShellRig
{
    // With probesReachable false the probes fail from the start, so the monitor reports the loss
    // by itself without a test touching the controller.
    explicit ShellRig(bool probesReachable = true)
        : env(ApiClientProvider::defaultTransferTimeout, probesReachable)
    {
        auto *shellPage = new QWidget;
        // The overlay works on the rig's own objects, so a test drives it by changing those. The
        // orders entry captures this, which ties the overlay to the address of the rig: do not
        // copy or move one.
        shell = new AppShellOverlay(shellPage,
                                    AppShellServices{.connectionChecker = *env.checker,
                                                     .connectivity = connectivity,
                                                     .pendingOrders = pending,
                                                     .updates = env.updates,
                                                     .session = session,
                                                     .orders = [this]() -> OrdersRepository & { return orders; }});
        // From here the window owns the overlay, and through it the page; shell is just a way to
        // reach it.
        window = uitest::shownWindow(shell, QSize(1200, 800));
        // The monitor listens once its first probe has answered.
        EXPECT_TRUE(test::waitUntil([this] { return env.checker->listenerCount() == 1; }));
    }
    // The body of a destructor runs before the members are destroyed, so the shell goes while the
    // controllers, the repository and the environment it refers to are still alive.
    ~ShellRig() { window.reset(); }

    // Writes straight to the database and tells no controller; a test that wants the prompt or a
    // new count has to announce it itself. The totals run 5, 6, 7 and so on, and each order is
    // stored before the next one starts.
    void queueOrders(int count)
    {
        for (int i = 0; i < count; ++i)
            test::await(orders.enqueueOfflineOrder(true, cashOrder(5.0 + i)));
    }
    void signIn()
    {
        // The access token is what sets this apart from the offline session in the last test,
        // which is set without one.
        session.setSession(LoginEntity{.requiresDeviceRegistration = false, .accessToken = QStringLiteral("token"), .user = {QStringLiteral("Sara")}, .branchId = 1, .branchName = QStringLiteral("Downtown")},
                           BranchSelectionEntity{1, QStringLiteral("Downtown")});
    }
    bool bannerShown() const { return shell->banner()->isVisible(); }
    bool notificationShown() const { return shell->notification()->isVisible(); }
    // Counts the rows in the database, independent of the count the pending-orders controller
    // holds.
    int storedCount() { return test::await(orders.pendingOrdersCount()); }

    // Order matters from here on: the database needs the directory, and the repository's
    // initializer uses env, database and connectivity. Destruction runs in reverse, so the
    // database closes before its directory is removed.
    test::ApiTestEnv env;
    TestTempDir dir;
    AppDatabase database{dir.path()};
    NoInternetController connectivity;
    PendingOrdersSyncController pending;
    AuthSessionHolder session;
    OrdersRepositoryImpl orders{std::make_shared<ApiOrdersRemoteDataSource>(env.provider->ordersApi()),
                                std::make_shared<SqlitePendingOrdersLocalDataSource>(database),
                                std::make_shared<SqliteOrderInvoicesLocalDataSource>(database), connectivity};
    // Not owned, and dangling once window has been reset.
    AppShellOverlay *shell = nullptr;
    std::unique_ptr<QWidget> window;
};

TEST(AppShellOverlayTest, RunsTheConnectivityMonitorForItsLifetime)
{
    ShellRig rig(false);
    // Nothing but the monitor's own probe turned the banner on.
    ASSERT_TRUE(test::waitUntil([&] { return rig.bannerShown(); }));
    EXPECT_FALSE(rig.connectivity.isConnected());
    const QRect banner = rig.shell->banner()->geometry();
    // bottom() is the last pixel row inside the widget, hence the extra 1: in a shell 800 high, a
    // banner with bottom() 783 leaves 800 - 783 - 1 = 16 rows free.
    EXPECT_EQ(rig.shell->height() - banner.bottom() - 1, AppShellOverlay::bannerBottomMargin);
    // One pixel of tolerance, as an odd width has no exact middle in whole pixels.
    EXPECT_LE(std::abs(banner.center().x() - rig.shell->width() / 2), 1);
    EXPECT_EQ(rig.shell->banner()->text(), S::noInternetTitle());

    // Destroying the window destroys the overlay, and the monitor must take its listener off the
    // checker, which lives on in the rig.
    rig.window.reset();
    EXPECT_EQ(rig.env.checker->listenerCount(), 0);
}

TEST(AppShellOverlayTest, ConnectionLossHidesThePromptAndItsReturnBringsItBackOnlyWhenSignedIn)
{
    for (const bool signedIn : {true, false}) {
        ShellRig rig;
        rig.queueOrders(3);
        if (signedIn)
            rig.signIn();
        // The controller is told the count directly; it matches the three stored orders, so the
        // recount after the reconnect must give 3 again.
        rig.pending.showPending(3);
        ASSERT_TRUE(rig.notificationShown()) << signedIn;
        EXPECT_FALSE(rig.bannerShown());
        // The cashier puts the prompt away.
        QTest::mouseClick(rig.shell->notification()->notNowButton(), Qt::LeftButton);
        EXPECT_FALSE(rig.notificationShown());
        EXPECT_TRUE(rig.pending.state().dismissed);

        // Set on the controller, not through a probe, so the widgets follow within the call and
        // need no waiting.
        rig.connectivity.setConnected(false);
        EXPECT_TRUE(rig.bannerShown());
        EXPECT_FALSE(rig.notificationShown());

        rig.connectivity.setConnected(true);
        EXPECT_FALSE(rig.bannerShown());
        if (signedIn) {
            // With a session, the return of the connection overrides the earlier "Not now". The
            // queue is counted again first, so the prompt comes back a little later.
            ASSERT_TRUE(test::waitUntil([&] { return rig.notificationShown(); }));
            EXPECT_EQ(rig.shell->notification()->subtitle(), S::pendingOrdersSyncSubtitle(QStringLiteral("3")));
        } else {
            // Nothing can be waited for when nothing should happen, so the event loop runs for a
            // fixed time in which a wrong prompt would have appeared.
            test::spin(300ms);
            EXPECT_FALSE(rig.notificationShown());
            EXPECT_FALSE(rig.pending.state().visible);
        }
    }
}

TEST(AppShellOverlayTest, NotificationShowsOnlyWhileOnlineAndClimbsAboveAnUpdateNotice)
{
    struct Case
    {
        const char *name;
        // No value means no update notice at all, false an optional one and true a required one.
        std::optional<bool> forceUpdate;
        // Free pixels below the prompt: 16 when it stands alone, 140 when it has to clear an
        // update notice.
        int bottom;
    };
    for (const Case c : {Case{"no update", std::nullopt, 16}, Case{"optional update", false, 140},
                         Case{"required update", true, 140}}) {
        ShellRig rig;
        // The two flags are opposites here: a required update is announced with updateAvailable
        // false.
        if (c.forceUpdate)
            rig.env.updates.handle(AppUpdateInfo{.forceUpdate = *c.forceUpdate, .updateAvailable = !*c.forceUpdate,
                                                 .latestVersion = QStringLiteral("2.0.0"), .currentVersion = QStringLiteral("1.0.0"),
                                                 .downloadUrl = QStringLiteral("https://downloads.example.test/pos.exe")});
        rig.pending.showPending(2);
        auto *notification = rig.shell->notification();
        ASSERT_TRUE(notification->isVisible()) << c.name;
        EXPECT_EQ(notification->x(), 16) << c.name;
        EXPECT_EQ(notification->parentWidget()->height() - notification->geometry().bottom() - 1, c.bottom) << c.name;
        EXPECT_EQ(notification->width(), PendingOrdersSyncNotification::cardWidth);
        // A later update notice moves it too; losing the connection hides it.
        rig.env.updates.handle(AppUpdateInfo{.forceUpdate = false, .updateAvailable = true,
                                             .latestVersion = QStringLiteral("2.1.0"), .currentVersion = QStringLiteral("1.0.0"),
                                             .downloadUrl = QStringLiteral("https://downloads.example.test/pos2.exe")});
        // In the first case this is a real move from 16 to 140. In the other two a notice was
        // already there, and the prompt must stay where it is.
        EXPECT_EQ(notification->parentWidget()->height() - notification->geometry().bottom() - 1, 140) << c.name;
        rig.connectivity.setConnected(false);
        EXPECT_FALSE(notification->isVisible()) << c.name;
    }
}

TEST(AppShellOverlayTest, NotificationShowsTheControllersCountSyncingStateAndError)
{
    ShellRig rig;
    rig.pending.showPending(4);
    auto *notification = rig.shell->notification();
    EXPECT_EQ(notification->subtitle(), S::pendingOrdersSyncSubtitle(QStringLiteral("4")));
    EXPECT_TRUE(notification->errorText().isEmpty());
    rig.pending.setSyncing();
    // While an upload runs, the sync button and both ways to put the prompt away are disabled, so
    // it cannot be dismissed halfway.
    EXPECT_TRUE(notification->syncButton()->isLoading());
    EXPECT_FALSE(notification->syncButton()->isEnabled());
    EXPECT_FALSE(notification->notNowButton()->isEnabled());
    EXPECT_FALSE(notification->closeButton()->isEnabled());
    // An error also ends the syncing state, which gives the buttons back so that the cashier can
    // try again or close the prompt.
    rig.pending.setError(QStringLiteral("Branch closed"));
    EXPECT_EQ(notification->errorText(), QStringLiteral("Branch closed"));
    EXPECT_TRUE(notification->syncButton()->isEnabled());
    QTest::mouseClick(notification->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(notification->isVisible());
    EXPECT_TRUE(rig.pending.state().dismissed);
}

TEST(AppShellOverlayTest, SyncUploadsTheQueueAndShowsWhatIsLeft)
{
    struct Case
    {
        const char *name;
        // One entry per uploaded order. An order with a 201 leaves the queue and one with a 422
        // stays, so the "one refused" case ends with 2 - 1 = 1 order left.
        QByteArray results;
        bool networkGone;
        int left;
        bool shown;
    };
    const QList<Case> cases{
        {"accepted", R"([{"success":true,"status":201,"order":{"id":1}},{"success":true,"status":201,"order":{"id":2}}])", false, 0, false},
        {"one refused", R"([{"success":false,"status":422,"message":"Unknown product"},{"success":true,"status":201,"order":{"id":2}}])", false, 1, true},
        // The run stops quietly; the lost connection hides the prompt and keeps the count for later.
        {"network gone", "[]", true, 2, false},
    };
    for (const Case &c : cases) {
        ShellRig rig;
        rig.queueOrders(2);
        rig.signIn();
        Response answer = Response::json(200, test::ApiTestEnv::envelope(R"({"results":)" + c.results + "}"));
        // Keeps the upload in flight long enough for the checks of the syncing state and for the
        // second click.
        answer.delay = 300ms;
        rig.env.backend.on("POST", bulkPath, answer);
        if (c.networkGone) {
            // Set after the rig's first probe has succeeded, so the shell still believes it is
            // online and shows the prompt. The loss comes to light when the sync starts.
            rig.env.probes.setFallback([](const test::HttpFixtureServer::Request &) {
                Response none;
                none.dropConnection = true;
                return none;
            });
        }
        rig.pending.showPending(2);
        auto *notification = rig.shell->notification();
        ASSERT_TRUE(notification->isVisible()) << c.name;

        QTest::mouseClick(notification->syncButton(), Qt::LeftButton);
        EXPECT_TRUE(notification->isSyncing()) << c.name;
        EXPECT_FALSE(notification->notNowButton()->isEnabled()) << c.name;
        // Pressing again while it runs starts nothing more.
        QTest::mouseClick(notification->syncButton(), Qt::LeftButton);
        // The end of the run is read from the controller, since the prompt may be hidden or shown
        // afterwards depending on the case.
        ASSERT_TRUE(test::waitUntil([&] { return !rig.pending.state().syncing; }, 10s)) << c.name;
        EXPECT_EQ(notification->isVisible(), c.shown) << c.name;
        EXPECT_EQ(rig.bannerShown(), c.networkGone) << c.name;
        // Both orders travel in one request, so 1 also proves that the second click started
        // nothing. With the network gone the run stops before it uploads, hence 0.
        EXPECT_EQ(rig.env.backend.requestsTo(bulkPath).size(), c.networkGone ? 0 : 1) << c.name;
        // The database and the controller must agree, or the prompt would announce a wrong number.
        EXPECT_EQ(rig.storedCount(), c.left) << c.name;
        EXPECT_EQ(rig.pending.state().pendingCount, c.left) << c.name;
        if (c.shown) {
            EXPECT_EQ(notification->subtitle(), S::pendingOrdersSyncSubtitle(QString::number(c.left))) << c.name;
        }
    }
}

} // namespace

namespace {

// Presses the alert's button with this text; false when there is no such alert.
bool pressAlertButton(const QString &text)
{
    for (AppAlert *alert : uitest::visibleAlerts()) {
        for (QPushButton *button : alert->findChildren<QPushButton *>()) {
            if (button->text() == text && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                // Returns right after the click: it may close and delete the alert, and going on
                // would touch lists that still point to it and its buttons.
                return true;
            }
        }
    }
    return false;
}

TEST(AppShellOverlayTest, AnOfflineSessionShowsItsWaitingOrdersAndOffersTheOnlineSignInWhenTheLineIsBack)
{
    ShellRig rig;
    std::optional<LoginPrefill> loginOpenedWith;
    // A navigator with just the login route. Its builder keeps a copy of the prefill, which shows
    // later that the page was opened and with which values.
    AppNavigator navigator(RouteTable{{AppRoutes::login, [&](const RouteSettings &route) -> QWidget * {
                                           if (const auto *prefill = route.argumentsAs<LoginPrefill>())
                                               loginOpenedWith = *prefill;
                                           return new QWidget;
                                       }}});
    // The root navigator is process-wide, and the sign-in offer opens the login page through it.
    AppNavigator::setRoot(&navigator);

    rig.queueOrders(2);
    // No access token is set, which makes this a session that can queue orders but cannot upload
    // them.
    LoginEntity offline;
    offline.user.name = QStringLiteral("Sara");
    offline.branchId = 1;
    rig.session.setSession(offline, BranchSelectionEntity{1, {}});
    rig.session.setOfflineSignIn(OfflineSignInEntity{QStringLiteral("DEMO"), QStringLiteral("sara")});
    // Comes after both setters, so the overlay reads the session and its offline sign-in data
    // together.
    rig.shell->refreshSession();
    OfflineSessionMarker *marker = rig.shell->offlineMarker();
    // The count comes from the database, so the marker may need a moment before it shows 2.
    ASSERT_TRUE(test::waitUntil([&] { return marker->isVisible() && marker->waitingCount() == 2; }));
    EXPECT_EQ(marker->text(), S::offlineSessionMarker(QStringLiteral("2")));
    // Clear of the bottom corners (sign-out in the sidebar; "Place Order" in Arabic) and of the banner.
    const QRect placed(marker->mapTo(marker->window(), QPoint(0, 0)), marker->size());
    EXPECT_NEAR(placed.center().x(), marker->window()->width() / 2, 2);
    rig.connectivity.setConnected(false);
    ASSERT_TRUE(test::waitUntil([&] { return rig.shell->findChild<NoInternetBanner *>()->isVisible(); }));
    const NoInternetBanner *banner = rig.shell->findChild<NoInternetBanner *>();
    EXPECT_FALSE(QRect(marker->mapTo(marker->window(), QPoint(0, 0)), marker->size())
                     .intersects(QRect(banner->mapTo(banner->window(), QPoint(0, 0)), banner->size())));

    // A new order counts at once; the upload prompt stays away (this session cannot upload).
    rig.queueOrders(1);
    // The order was written past the controller; this call is what makes the marker count again,
    // from 2 to 3.
    rig.pending.noteQueued();
    rig.pending.showPending(3, true);
    ASSERT_TRUE(test::waitUntil([&] { return marker->waitingCount() == 3; }));
    EXPECT_FALSE(rig.notificationShown());

    // The line drops and comes back: the cashier is offered the online sign-in, once.
    rig.connectivity.setConnected(false);
    rig.connectivity.setConnected(true);
    ASSERT_TRUE(test::waitUntil([] { return uitest::visibleAlerts().size() == 1; }));
    // A second drop and return while the offer is still open. The 50 ms give a second alert time
    // to appear, and the count must stay at 1.
    rig.connectivity.setConnected(false);
    rig.connectivity.setConnected(true);
    test::spin(50ms);
    ASSERT_EQ(uitest::visibleAlerts().size(), 1);
    EXPECT_EQ(uitest::buttonTexts(uitest::visibleAlerts().constFirst()), (QStringList{S::notNow(), S::connectionBackSignIn()}));
    ASSERT_TRUE(pressAlertButton(S::connectionBackSignIn()));
    ASSERT_TRUE(test::waitUntil([&] { return loginOpenedWith.has_value(); }));
    EXPECT_EQ(loginOpenedWith->companyCode, QStringLiteral("DEMO"));
    EXPECT_EQ(loginOpenedWith->username, QStringLiteral("sara"));
    // Accepting the offer ends the offline session, while the stored orders must survive it.
    EXPECT_FALSE(rig.session.login().has_value());
    rig.shell->refreshSession();
    EXPECT_FALSE(marker->isVisible());
    // The queue waits for the online sign-in's "Sync".
    EXPECT_EQ(rig.storedCount(), 3);
    // The navigator is a local object, so the process-wide pointer to it is cleared before it is
    // destroyed.
    AppNavigator::setRoot(nullptr);
}

} // namespace
