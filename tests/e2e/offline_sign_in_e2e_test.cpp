// The offline path on the real window: a terminal signed in online once, the backend goes away, the
// client starts again, continues offline, signs in with the stored profile, sells (kitchen tickets
// reach the printer emulator), and sends its orders once the backend is back and it signed in online.
#include "e2e_support.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using e2e::clickAlertAction;
using e2e::freePort;
using e2e::ticketFiles;

// Gives the text of the first widget with this name, or an empty string when there is none. A
// missing widget and an empty one look the same to the caller, so a wait on contains, startsWith
// or == polls on until the text shows.
QString textOf(const e2e::Probe &probe, const QString &name)
{
    const QList<QJsonObject> widgets = probe.widgets(name);
    return widgets.isEmpty() ? QString() : widgets.constFirst().value(QStringLiteral("text")).toString();
}

// Asks the server's database file rather than the server, so the count is what was really stored.
// A DemoServer must have run in the folder before: a read-only open doesn't create the file and
// throws if it is missing.
int offlineOrdersOnBackend(const QString &serverDir)
{
    SQLite::Database db(QDir(serverDir).filePath(QStringLiteral("vantro_demo_server.db")).toStdString(),
                        SQLite::OPEN_READONLY);
    // The server is still running when the test counts, so a lock it holds is waited out for up to
    // 5 seconds instead of failing the query at once.
    db.setBusyTimeout(5000);
    return db.execAndGet("SELECT COUNT(*) FROM orders WHERE placed_offline = 1").getInt();
}

// One sale from the cart's search field, paid with the first method; answers once the result is closed.
bool sell(const e2e::Probe &probe, const e2e::Window &window, const QString &product)
{
    e2e::focus(window);
    e2e::key(QStringLiteral("F2"));
    e2e::type(product);
    e2e::key(QStringLiteral("Return"));
    // Exactly one line is expected, so the cart must be empty when a sale starts; each sale relies
    // on the one before it having been completed.
    if (!probe.waitUntil([](const e2e::Probe &p) { return p.widgets(QStringLiteral("cartLineTile")).size() == 1; }, 10s))
        return false;
    if (!e2e::placeWithFirstPaymentMethod(probe))
        return false;
    if (!probe.waitUntil([](const e2e::Probe &p) { return p.modal() == QStringLiteral("placeOrderResultDialog"); }, 30s))
        return false;
    QThread::msleep(300);
    const QList<QJsonObject> ok = probe.widgets(QStringLiteral("orderResultOk"));
    if (ok.isEmpty())
        return false;
    e2e::click(e2e::Probe::centre(ok.constFirst()));
    return probe.waitUntil([](const e2e::Probe &p) { return p.modal().isEmpty(); }, 10s);
}

// Two client runs share clientDir and the terminal name, and two server runs share serverDir and
// the port. The first client run leaves behind the profile for the offline sign-in; the second
// server run opens the same data again, so the three queued sales can be uploaded and counted
// there.
TEST(OfflineSignInE2ETest, SignedInOnceTheTillSellsOfflineAndUploadsWhenTheBackendIsBack)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server: run it under xvfb-run (ctest does)";
    TestTempDir dir;
    const QString serverDir = QDir(dir.path()).filePath(QStringLiteral("server"));
    const QString clientDir = QDir(dir.path()).filePath(QStringLiteral("client"));
    const QString ticketDir = QDir(dir.path()).filePath(QStringLiteral("tickets"));

    // The kitchen printer stays up while the backend is down.
    const int printerPort = freePort();
    // Declared before the servers and clients, so it is destroyed after them. When an assertion
    // leaves the test early, the destructor of QProcess ends the emulator.
    QProcess printer;
    printer.setProcessChannelMode(QProcess::MergedChannels);
    printer.start(QStringLiteral(VANTRO_PRINTER_SIM_PATH),
                  {QStringLiteral("--port"), QString::number(printerPort), QStringLiteral("--out"), ticketDir});
    ASSERT_TRUE(printer.waitForStarted(10000));
    // Both server runs get this list, so the printer setup is the same before and after the
    // outage. With port 40000 the value reads Kitchen=40000:1,2,3,4,5,6.
    const QStringList serverArguments{QStringLiteral("--printer"), QStringLiteral("Kitchen=%1:1,2,3,4,5,6").arg(printerPort)};

    auto server = std::make_unique<e2e::DemoServer>(serverDir, serverArguments);
    ASSERT_GT(server->port(), 0) << server->output().toStdString();
    // Port and origin are copied because the server object is destroyed before they are needed
    // again: the second client starts with this origin, and the second server must listen on this
    // port.
    const int serverPort = server->port();
    const QString origin = server->origin();
    {
        // The block ends this client's lifetime before the backend stops and before another client
        // opens clientDir.
        e2e::Client client(origin, clientDir, QStringLiteral("e2e-offline-terminal"));
        const std::optional<e2e::Window> window = e2e::waitForClientWindow(20s);
        ASSERT_TRUE(window.has_value()) << client.output().toStdString();
        ASSERT_TRUE(e2e::signInNewTerminal(client, *window, QStringLiteral("Offline till"))) << client.output().toStdString();
    }
    server->stop();
    server.reset();

    const e2e::Probe probe(QDir(dir.path()).filePath(QStringLiteral("probe.json")));
    e2e::Client client(origin, clientDir, QStringLiteral("e2e-offline-terminal"), probe.environment());
    const std::optional<e2e::Window> window = e2e::waitForClientWindow(20s);
    ASSERT_TRUE(window.has_value()) << client.output().toStdString();
    ASSERT_TRUE(clickAlertAction(probe, QStringLiteral("Continue Offline"))) << client.output().toStdString();
    ASSERT_TRUE(client.waitForRoute(QStringLiteral("/offline-username"), 20s)) << client.output().toStdString();

    // A wrong password is refused; the right one opens the home screen.
    e2e::focus(*window);
    QThread::msleep(300);
    e2e::type(QStringLiteral("manager"));
    // Return has to move on to the password field here, since the next text is typed without a
    // click.
    e2e::key(QStringLiteral("Return"));
    e2e::type(QStringLiteral("not-the-password"));
    e2e::key(QStringLiteral("Return"));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.modal() == QStringLiteral("appAlert"); }, 30s))
        << client.output().toStdString();
    QThread::msleep(400);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_offline_sign_in_refused_en")));
    ASSERT_TRUE(clickAlertAction(probe, QStringLiteral("OK")));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.modal().isEmpty(); }, 10s));
    e2e::focus(*window);
    // Only the password is entered again, so the user name from the first attempt must have stayed
    // in its field. The click makes sure the typing goes to the password field once the alert is
    // closed.
    const QList<QJsonObject> passwordField = probe.widgets(QStringLiteral("offlineUsernamePasswordEdit"));
    ASSERT_FALSE(passwordField.isEmpty());
    e2e::click(e2e::Probe::centre(passwordField.constFirst()));
    e2e::type(QStringLiteral("demo1234"));
    e2e::key(QStringLiteral("Return"));
    ASSERT_TRUE(client.waitForRoute(QStringLiteral("/home"), 30s)) << client.output().toStdString();
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return !p.items(QStringLiteral("menuProductGrid")).isEmpty(); }, 30s));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return textOf(p, QStringLiteral("offlineSessionMarkerText")).contains(u'0'); }, 10s))
        << textOf(probe, QStringLiteral("offlineSessionMarkerText")).toStdString();

    // Three sales, each queued, each with its kitchen ticket.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(sell(probe, *window, QStringLiteral("Turkish Coffee"))) << i << client.output().toStdString();
        // Printing may lag behind the sale, so the folder is polled. At least i files are enough
        // here; the exact count after the loop also catches a sale that printed twice.
        ASSERT_TRUE(e2e::waitFor([&] { return ticketFiles(ticketDir) >= i; }, 20s)) << i;
        ASSERT_TRUE(probe.waitUntil(
            [i](const e2e::Probe &p) { return textOf(p, QStringLiteral("offlineSessionMarkerText")).contains(QString::number(i)); }, 10s))
            << textOf(probe, QStringLiteral("offlineSessionMarkerText")).toStdString();
    }
    EXPECT_EQ(ticketFiles(ticketDir), 3);
    QThread::msleep(400);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_offline_home_en")));
    e2e::focus(*window);
    e2e::key(QStringLiteral("F1"));
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) { return textOf(p, QStringLiteral("offlineSessionMarkerText")).contains(QStringLiteral("جلسة")); }, 10s));
    QThread::msleep(400);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_offline_home_ar")));
    // Back to English, because the steps below find the alert's button by its English text.
    e2e::key(QStringLiteral("F1"));
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) { return textOf(p, QStringLiteral("offlineSessionMarkerText")).startsWith(QStringLiteral("Offline")); }, 10s));

    // The backend is back on the same address: the till offers the online sign-in, filled in.
    e2e::DemoServer back(serverDir, serverArguments, serverPort);
    // The client was started with the old origin and isn't restarted, so it couldn't reach a
    // backend on another port.
    ASSERT_EQ(back.port(), serverPort) << back.output().toStdString();
    ASSERT_TRUE(clickAlertAction(probe, QStringLiteral("Sign in online"))) << client.output().toStdString();
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.route() == QStringLiteral("/login"); }, 20s));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return textOf(p, QStringLiteral("loginUserNameEdit")) == QStringLiteral("manager")
                                                                  && textOf(p, QStringLiteral("loginCompanyCodeEdit")) == QStringLiteral("DEMO"); }, 10s));
    e2e::focus(*window);
    QThread::msleep(300);
    // Typed without a click, so the login page must have put the focus in the password field, the
    // one entry that isn't filled in.
    e2e::type(QStringLiteral("demo1234"));
    e2e::key(QStringLiteral("Return"));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.route() == QStringLiteral("/home"); }, 60s))
        << client.output().toStdString();
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return !p.widgets(QStringLiteral("pendingOrdersSyncAction")).isEmpty(); }, 30s))
        << client.output().toStdString();
    // The upload is started by hand from the notification. The notification's disappearance is
    // taken as the end of the upload, so the database is read after that and not before.
    e2e::click(e2e::Probe::centre(probe.widgets(QStringLiteral("pendingOrdersSyncAction")).constFirst()));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.widgets(QStringLiteral("pendingOrdersSyncNotification")).isEmpty(); }, 30s));
    // One row per sale: fewer means an order didn't arrive, more means one was stored twice.
    EXPECT_EQ(offlineOrdersOnBackend(serverDir), 3);
    EXPECT_TRUE(client.isRunning());
    printer.kill();
    printer.waitForFinished(5000);
}

} // namespace
