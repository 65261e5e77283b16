// A till killed at random moments while it rings up 200 carts against the demo backend, which
// refuses some orders with 503, drops some connections and answers some late; killed during the
// send, between the journal write and the send, and while printing. No confirmed sale may be lost
// or doubled, and every sale the backend has must have reached the kitchen at least once.
#include "support/http_fixture_server.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Carts are numbered 0 to 199, and that number is what ties the evidence together: the till logs
// it in "begin" and "end" lines, while the print log and the backend's database know the same cart
// as "cart-<number>".
constexpr int cartCount = 200;
const QString adminKey = QStringLiteral("crash-test-admin");

// Reads are gathered in one buffer because the marker may arrive split over two of them. What is
// read here is consumed, so a later readAll() on the process returns only newer output.
bool waitForOutput(QProcess &process, const QByteArray &marker, int timeoutMs)
{
    QByteArray seen;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // A quiet 100 ms is normal while the process lives; only silence from a process that is no
        // longer running ends the wait before the timeout.
        if (!process.waitForReadyRead(100) && process.state() != QProcess::Running)
            return false;
        seen += process.readAll();
        if (seen.contains(marker))
            return true;
    }
    return false;
}

struct DemoBackend
{
    explicit DemoBackend(const QString &dataDir)
    {
        // The port is chosen here and handed to the server, so api() and post() can build their
        // URLs without parsing the server's output.
        port = test::HttpFixtureServer::closedPort();
        // Merged, so that the marker is found whether the server writes it to standard output or
        // to standard error.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(VANTRO_DEMO_SERVER_PATH),
                      {QStringLiteral("--port"), QString::number(port), QStringLiteral("--data-dir"), dataDir,
                       QStringLiteral("--admin-key"), adminKey, QStringLiteral("--quiet")});
        // A running process is not yet a listening one, so the constructor also waits for the
        // loopback address in the output. It reports through this flag, which the test must check
        // before using the backend.
        started = process.waitForStarted(5000) && waitForOutput(process, QByteArrayLiteral("127.0.0.1"), 15000);
    }
    ~DemoBackend()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }

    QString api() const { return QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port); }

    // Plans a fault on the bulk endpoint, or none.
    void planFault(const QByteArray &body)
    {
        // Clearing first keeps a fault the last shift did not use up from adding to the new one.
        // An empty body therefore leaves the backend without faults.
        post(QStringLiteral("/admin/faults/clear"), "{}");
        if (!body.isEmpty())
            post(QStringLiteral("/admin/faults"), body);
    }

    void post(const QString &path, const QByteArray &body)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("X-Admin-Key", adminKey.toUtf8());
        QNetworkReply *reply = network.post(request, body);
        QElapsedTimer timer;
        timer.start();
        // The reply can only finish through events delivered to this thread, and no event loop is
        // running here, so the loop is turned by hand for up to 5 seconds.
        while (!reply->isFinished() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(reply->isFinished() && reply->error() == QNetworkReply::NoError)
            << path.toStdString() << " " << reply->errorString().toStdString();
        reply->deleteLater();
    }

    quint16 port = 0;
    QProcess process;
    QNetworkAccessManager network;
    bool started = false;
};

struct TillLog
{
    // A cart missing from `ended` was never begun or was cut off before its result was written;
    // the final check reads that as "the till could not tell".
    QSet<int> begun;
    QHash<int, QString> ended;
    // Starts at -1 so that lastBegun + 1 is cart 0 as long as nothing has been begun.
    int lastBegun = -1;

    static TillLog read(const QString &path)
    {
        TillLog log;
        QFile file(path);
        // A till can be killed before it creates its log, so a file that cannot be opened counts
        // as an empty log and the test offers the same carts again.
        if (!file.open(QIODevice::ReadOnly))
            return log;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            // "begin 17" raises lastBegun to 17 and "end 17 queued" stores "queued" under 17. The
            // empty piece after the last newline has a single part and matches neither form.
            if (parts.size() >= 2 && parts.at(0) == "begin") {
                log.begun.insert(parts.at(1).toInt());
                log.lastBegun = std::max(log.lastBegun, parts.at(1).toInt());
            } else if (parts.size() == 3 && parts.at(0) == "end") {
                log.ended.insert(parts.at(1).toInt(), QString::fromUtf8(parts.at(2)));
            }
        }
        return log;
    }
};

// How often each line name was printed.
QHash<QString, int> printsPerCart(const QString &path)
{
    QHash<QString, int> counts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return counts;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The prefix is 8 characters long, so "printed cart-12" is counted under "cart-12". Each
        // cart has one line, which makes the count the number of times that cart was printed.
        if (line.startsWith("printed "))
            counts[QString::fromUtf8(line.mid(8))] += 1;
    }
    return counts;
}

// Orders per cart name in the backend's own database.
QHash<QString, int> backendOrdersPerCart(const QString &dataDir)
{
    QHash<QString, int> counts;
    SQLite::Database db(QDir(dataDir).filePath(QStringLiteral("vantro_demo_server.db")).toStdString(),
                        SQLite::OPEN_READONLY);
    // Distinct order ids are counted, not item rows, because a doubled sale shows up as a second
    // order with the same cart name. A cart the backend never took has no row, and the caller's
    // value() turns that into 0.
    SQLite::Statement query(db, "SELECT product_name, COUNT(DISTINCT order_id) FROM order_items "
                                "WHERE product_name LIKE 'cart-%' GROUP BY product_name");
    while (query.executeStep())
        counts.insert(QString::fromStdString(query.getColumn(0).getString()), query.getColumn(1).getInt());
    return counts;
}

// A killAfterMs of 0 plans no kill. Negative results come from here and cannot be mistaken for the
// child's own exit codes: -1 is a failed start, -9 the planned kill, -2 an abnormal end nobody
// planned.
int runTill(const QStringList &arguments, int killAfterMs)
{
    QProcess till;
    till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    till.start(QStringLiteral(ORDER_PLACING_CHILD_PATH), arguments);
    if (!till.waitForStarted(5000))
        return -1;
    // A till that finishes before its time is up is treated like one without a planned kill.
    // SIGKILL cannot be caught, so the till gets no chance to tidy up, and the wait afterwards
    // makes sure it is gone before the next till opens the same database.
    if (killAfterMs > 0 && !till.waitForFinished(killAfterMs)) {
        ::kill(static_cast<pid_t>(till.processId()), SIGKILL);
        till.waitForFinished(5000);
        return -9;
    }
    till.waitForFinished(120000);
    return till.exitStatus() == QProcess::NormalExit ? till.exitCode() : -2;
}

} // namespace

// Three phases share one till database and one print log: short shifts under kills until cart 199
// was begun, uploads under kills with a last one that must finish, then a comparison of each
// cart's logged result with what the backend and the print log hold.
TEST(OrderCrash, KilledTillLosesAndDoublesNoConfirmedSale)
{
    TestTempDir serverDir;
    TestTempDir tillDir;
    DemoBackend backend(serverDir.path());
    ASSERT_TRUE(backend.started) << backend.process.readAll().toStdString();
    const QString logPath = tillDir.filePath(QStringLiteral("till.log"));
    const QString printLogPath = tillDir.filePath(QStringLiteral("printed.log"));
    const QString dbDir = tillDir.filePath(QStringLiteral("db"));
    QDir().mkpath(dbDir);

    // The fixed seed repeats the same faults, shift lengths and kill delays on each run; where in
    // the till's work a kill lands still depends on timing.
    QRandomGenerator random(20261215);
    const QList<QByteArray> faults{
        {},
        R"({"path":"/orders/bulk","method":"POST","status":503,"times":3})",
        R"({"path":"/orders/bulk","method":"POST","mode":"drop","times":3})",
        R"({"path":"/orders/bulk","method":"POST","delayMs":400,"times":2})",
    };

    int kills = 0;
    int runs = 0;
    int next = 0;
    // A till killed before its first "begin" leaves `next` where it was, so the number of runs is
    // limited to keep the loop from going on without end.
    while (next < cartCount && runs < 400) {
        backend.planFault(faults.at(random.bounded(faults.size())));
        // A short shift each time, mostly cut off by a kill somewhere inside it.
        const int last = std::min(cartCount, next + 3 + static_cast<int>(random.bounded(10)));
        // One draw in five lets the shift run to its end; the others kill the till after 50 to 399
        // ms.
        const int killAfter = random.bounded(5) == 0 ? 0 : 50 + static_cast<int>(random.bounded(350));
        const int code = runTill({QStringLiteral("--mode"), QStringLiteral("place"), QStringLiteral("--api"), backend.api(),
                                  QStringLiteral("--db"), dbDir, QStringLiteral("--first"), QString::number(next),
                                  QStringLiteral("--last"), QString::number(last), QStringLiteral("--log"), logPath,
                                  QStringLiteral("--print-log"), printLogPath},
                                 killAfter);
        ++runs;
        if (code == -9)
            ++kills;
        else
            ASSERT_EQ(code, 0) << "the till failed on its own";
        // A cart the till was killed on is never rung up again: what happened to it is checked below.
        next = std::max(next, TillLog::read(logPath).lastBegun + 1);
    }
    // The loop also ends at the run limit, so this tells a finished day from one that ran out of
    // attempts.
    ASSERT_EQ(next, cartCount);

    // The backend takes orders again; the upload itself is killed a few times before it may finish.
    backend.planFault({});
    // An upload that finishes before its 100 to 499 ms are up is fine too, so the other exit codes
    // are not looked at here; the uninterrupted run below is the one that must succeed.
    for (int i = 0; i < 3; ++i) {
        if (runTill({QStringLiteral("--mode"), QStringLiteral("upload"), QStringLiteral("--api"), backend.api(),
                     QStringLiteral("--db"), dbDir, QStringLiteral("--print-log"), printLogPath},
                    100 + random.bounded(400))
            == -9)
            ++kills;
    }
    // In upload mode the till exits with 0 only once its count of pending orders is zero, so from
    // here on a queued cart has no excuse for being absent from the backend.
    ASSERT_EQ(runTill({QStringLiteral("--mode"), QStringLiteral("upload"), QStringLiteral("--api"), backend.api(),
                       QStringLiteral("--db"), dbDir, QStringLiteral("--print-log"), printLogPath},
                      0),
              0);

    const TillLog log = TillLog::read(logPath);
    const QHash<QString, int> onBackend = backendOrdersPerCart(serverDir.path());
    int confirmed = 0;
    int queued = 0;
    int unconfirmed = 0;
    int unconfirmedOnBackend = 0;
    int printedTwice = 0;
    const QHash<QString, int> prints = printsPerCart(printLogPath);
    for (int i = 0; i < cartCount; ++i) {
        const int count = onBackend.value(QStringLiteral("cart-%1").arg(i));
        const int printedCount = prints.value(QStringLiteral("cart-%1").arg(i));
        // A sale the backend has reached the kitchen, however the till stopped on the way.
        if (count > 0) {
            EXPECT_GE(printedCount, 1) << "cart " << i << " is on the backend but was never printed";
        }
        // Printing twice is counted but does not fail the test: the kitchen is promised each
        // ticket at least once, not exactly once.
        printedTwice += printedCount > 1;
        const QString result = log.ended.value(i);
        // "queued" is as binding as "success", because the cashier was told that the sale stands.
        // After the last upload both must be on the backend exactly once.
        if (result == QStringLiteral("success") || result == QStringLiteral("queued")) {
            ++confirmed;
            queued += result == QStringLiteral("queued");
            EXPECT_EQ(count, 1) << "cart " << i << " ended " << result.toStdString();
        } else if (result.isEmpty()) {
            // Killed before the till could tell: at most once, never twice.
            ++unconfirmed;
            unconfirmedOnBackend += count;
            EXPECT_LE(count, 1) << "cart " << i;
        } else {
            ADD_FAILURE() << "cart " << i << " was refused: " << result.toStdString();
        }
    }
    std::printf("crash test: %d runs, %d kills; %d carts confirmed (%d queued first), %d unconfirmed of which %d reached "
                "the backend once; %d carts printed, %d of them twice or more\n",
                runs, kills, confirmed, queued, unconfirmed, unconfirmedOnBackend, int(prints.size()), printedTwice);
    EXPECT_GE(kills, 5); // the till really was cut off mid-shift
    // Without a single queued cart the faults would never have driven an order through the local
    // queue, and the upload phase would prove nothing.
    EXPECT_GT(queued, 0);
}
