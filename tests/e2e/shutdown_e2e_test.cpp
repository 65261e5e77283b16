// The system ends the client (SIGTERM, as a service manager or a log-off does): idle, it closes in
// order at once; in the middle of a placement it lets the placement finish first, so the sale is on the
// backend exactly once and nothing is left in flight. Killed outright instead (SIGKILL, a power cut),
// the sale's printing is owed: the next start says so and prints it.
#include "e2e_support.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

QStringList logLines(const e2e::SignedInTill &till)
{
    QFile file(QDir(till.clientDir()).filePath(QStringLiteral("vantro.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int count(const QString &databaseFile, const char *sql)
{
    SQLite::Database database(databaseFile.toStdString(), SQLite::OPEN_READONLY);
    database.setBusyTimeout(2000);
    SQLite::Statement query(database, sql);
    return query.executeStep() ? query.getColumn(0).getInt() : -1;
}

TEST(ShutdownE2ETest, AnIdleTillEndsInOrderOnSigterm)
{
    e2e::SignedInTill till(QStringLiteral("Shutdown till"), QStringLiteral("e2e-shutdown-idle"));
    ASSERT_TRUE(till.ready()) << till.failure().toStdString();
    e2e::Client &client = till.client();
    ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), SIGTERM), 0);
    ASSERT_TRUE(client.waitForExit(5s)) << "still running 5 s after SIGTERM";
    EXPECT_FALSE(client.crashed());
    EXPECT_EQ(client.exitCode(), 0) << client.output().toStdString();
    const QStringList lines = logLines(till);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.constLast().endsWith(QStringLiteral("log closed"))) << lines.constLast().toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Ending on SIGTERM")).size(), 1)
        << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(ShutdownE2ETest, SigtermDuringASlowPlacementWaitsForIt)
{
    // The backend holds every order upload for 4 s.
    e2e::SignedInTill till(QStringLiteral("Shutdown till"), QStringLiteral("e2e-shutdown-placing"),
                           {QStringLiteral("--fault"), QStringLiteral("POST /orders/bulk=delay:4000")});
    ASSERT_TRUE(till.ready()) << till.failure().toStdString();
    e2e::Client &client = till.client();
    const e2e::Probe &probe = till.probe();
    const QString clientDb = QDir(till.clientDir()).filePath(QStringLiteral("dulo_pos.db"));
    const QString serverDb = QDir(till.serverDir()).filePath(QStringLiteral("vantro_demo_server.db"));

    e2e::key(QStringLiteral("F2"));
    e2e::type(QStringLiteral("Turkish Coffee"));
    e2e::key(QStringLiteral("Return"));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.widgets(QStringLiteral("cartLineTile")).size() == 1; }, 10s));
    ASSERT_TRUE(e2e::placeWithFirstPaymentMethod(probe)) << client.output().toStdString();

    // The sale is journalled before it is sent: the signal comes while its answer is held back.
    ASSERT_TRUE(e2e::waitFor([&] { return count(clientDb, "SELECT COUNT(*) FROM pending_orders WHERE state = 'in_flight'") == 1; }, 10s));
    ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), SIGTERM), 0);
    ASSERT_TRUE(client.waitForExit(20s)) << "still running 20 s after SIGTERM";
    EXPECT_FALSE(client.crashed());
    EXPECT_EQ(client.exitCode(), 0) << client.output().toStdString();

    // Placed once, and nothing left behind to send again.
    EXPECT_EQ(count(serverDb, "SELECT COUNT(*) FROM orders"), 1);
    EXPECT_EQ(count(clientDb, "SELECT COUNT(*) FROM pending_orders"), 0);
    const QStringList lines = logLines(till);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.filter(QStringLiteral("once the order being placed has printed")).size(), 1)
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.constLast().endsWith(QStringLiteral("log closed"))) << lines.constLast().toStdString();
}

TEST(ShutdownE2ETest, AfterAKillDuringAPlacementTheNextStartPrintsItsTickets)
{
    // A kitchen printer for every category, and a backend that holds each order upload for 4 s.
    const int printerPort = e2e::freePort();
    TestTempDir tickets;
    QProcess printer;
    printer.setProcessChannelMode(QProcess::MergedChannels);
    printer.start(QStringLiteral(VANTRO_PRINTER_SIM_PATH),
                  {QStringLiteral("--port"), QString::number(printerPort), QStringLiteral("--out"), tickets.path()});
    ASSERT_TRUE(printer.waitForStarted(10000));
    e2e::SignedInTill till(QStringLiteral("Shutdown till"), QStringLiteral("e2e-shutdown-killed"),
                           {QStringLiteral("--fault"), QStringLiteral("POST /orders/bulk=delay:4000"), QStringLiteral("--printer"),
                            QStringLiteral("Kitchen=%1:1,2,3,4,5,6").arg(printerPort)});
    ASSERT_TRUE(till.ready()) << till.failure().toStdString();
    const e2e::Probe &probe = till.probe();
    const QString clientDb = QDir(till.clientDir()).filePath(QStringLiteral("dulo_pos.db"));

    e2e::key(QStringLiteral("F2"));
    e2e::type(QStringLiteral("Turkish Coffee"));
    e2e::key(QStringLiteral("Return"));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.widgets(QStringLiteral("cartLineTile")).size() == 1; }, 10s));
    ASSERT_TRUE(e2e::placeWithFirstPaymentMethod(probe)) << till.client().output().toStdString();
    ASSERT_TRUE(e2e::waitFor([&] { return count(clientDb, "SELECT COUNT(*) FROM pending_orders WHERE state = 'in_flight'") == 1; }, 10s));
    ASSERT_EQ(::kill(static_cast<pid_t>(till.client().processId()), SIGKILL), 0);
    ASSERT_TRUE(till.client().waitForExit(10s));
    EXPECT_EQ(e2e::ticketFiles(tickets.path()), 0);
    EXPECT_EQ(count(clientDb, "SELECT COUNT(*) FROM order_prints"), 1);

    e2e::Client again(till.server().origin(), till.clientDir(), QStringLiteral("e2e-shutdown-killed"), probe.environment());
    const std::optional<e2e::Window> window = e2e::waitForClientWindow(20s);
    ASSERT_TRUE(window.has_value()) << again.output().toStdString();
    ASSERT_TRUE(e2e::signInKnownTerminal(again, *window)) << again.output().toStdString();
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.modal() == QStringLiteral("appAlert"); }, 30s))
        << again.output().toStdString();
    QThread::msleep(400);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_missed_prints_en")));
    ASSERT_TRUE(e2e::clickAlertAction(probe, QStringLiteral("Print now"))) << again.output().toStdString();

    // The kitchen gets its ticket, and nothing is owed any more.
    EXPECT_TRUE(e2e::waitFor([&] { return e2e::ticketFiles(tickets.path()) == 1; }, 30s)) << again.output().toStdString();
    EXPECT_TRUE(e2e::waitFor([&] { return count(clientDb, "SELECT COUNT(*) FROM order_prints") == 0; }, 10s));
    printer.terminate();
    printer.waitForFinished(5000);
}

} // namespace
