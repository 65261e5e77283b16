/*
 * Tests the log from the message call to the bytes on disk: level filtering, line format,
 * rotation, masking of secrets, failed background tasks and the audit trail. The handler is
 * process-wide, so a fixture test installs it over a file in its own temporary folder, logs
 * through Qt's macros, and reads the file back as text. Most of them uninstall the handler before
 * reading, which closes the file and adds its last line. The scrubber and the settings mapping are
 * tested directly, without a handler.
 */
#include "core/config/app_settings.h"
#include "core/logging/audit_trail.h"
#include "core/logging/log_categories.h"
#include "core/logging/log_handler.h"
#include "core/logging/log_scrubber.h"
#include "core/network/no_internet_exception.h"
#include "core/utils/launch_task.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A file that cannot be opened reads as empty text. The test of the off level relies on this, as
// it searches a log that was never created.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Each test installs the handler over a file of its own and leaves Qt's own handler behind.
class LogHandlerTest : public ::testing::Test
{
protected:
    // Often a second call, because several tests uninstall early to close the file; uninstalling
    // twice must therefore stay harmless.
    void TearDown() override { LogHandler::uninstall(); }

    // Keeps stderr off so that the markers do not mix with the test output. The cap is passed only
    // by the rotation test.
    void install(LogLevel level, qint64 maxBytes = LogHandler::defaultMaxFileBytes)
    {
        LogHandler::install({.filePath = logPath, .level = level, .maxFileBytes = maxBytes, .toStderr = false});
    }

    QString log() const { return readFile(logPath); }

    // Must stay declared above logPath, whose initializer asks it for a path; members are built in
    // the order of declaration.
    TestTempDir dir;
    const QString logPath = dir.filePath(QStringLiteral("logs/vantro.log"));
};

// Logs one marker per severity at each level and compares what reaches the file with the table.
TEST_F(LogHandlerTest, TheLevelKeepsItselfAndWhatIsAboveIt)
{
    const struct
    {
        LogLevel level;
        // Whether a message of that severity is expected in the file at this level.
        bool debug, info, warning, error;
    } cases[] = {
        {LogLevel::debug, true, true, true, true},
        {LogLevel::info, false, true, true, true},
        {LogLevel::warning, false, false, true, true},
        {LogLevel::error, false, false, false, true},
        {LogLevel::off, false, false, false, false},
    };
    for (const auto &c : cases) {
        const std::string label = "level " + std::to_string(static_cast<int>(c.level));
        // Removes the file of the previous round. Otherwise its markers would still be found, and
        // the check that off creates no file would fail.
        QFile::remove(logPath);
        install(c.level);
        // The category itself must be switched off, not just the writing, so that Qt's macros skip
        // building a message nobody will keep.
        EXPECT_EQ(lcOrders().isDebugEnabled(), c.debug) << label;
        EXPECT_EQ(lcSync().isWarningEnabled(), c.warning) << label;
        qCDebug(lcOrders) << "debug-marker";
        qCInfo(lcSync) << "info-marker";
        qCWarning(lcDb) << "warning-marker";
        qCCritical(lcPrinting) << "error-marker";
        // Messages outside the "vantro.*" categories obey the level too.
        qDebug() << "plain-debug-marker";
        qWarning() << "plain-warning-marker";
        LogHandler::uninstall();

        const QString text = log();
        // Also pins the level words: a message sent with qCCritical is written as "error", and one
        // without a category is filed under "default".
        EXPECT_EQ(text.contains(u"debug vantro.orders: debug-marker"), c.debug) << label << text.toStdString();
        EXPECT_EQ(text.contains(u"info vantro.sync: info-marker"), c.info) << label;
        EXPECT_EQ(text.contains(u"warning vantro.db: warning-marker"), c.warning) << label;
        EXPECT_EQ(text.contains(u"error vantro.printing: error-marker"), c.error) << label;
        EXPECT_EQ(text.contains(u"debug default: plain-debug-marker"), c.debug) << label;
        EXPECT_EQ(text.contains(u"warning default: plain-warning-marker"), c.warning) << label;
        // Off writes no file at all.
        EXPECT_EQ(QFileInfo::exists(logPath), c.level != LogLevel::off) << label;
    }
}

// Checks the prefix of each line, including a message that contains a line break: both halves must
// carry the full prefix, or a reader working line by line would lose the time and level of the
// second.
TEST_F(LogHandlerTest, EveryLineCarriesTimeLevelAndCategory)
{
    install(LogLevel::info);
    qCWarning(lcNetwork).noquote() << "first line\nsecond line";
    qCInfo(lcRealtime).noquote() << "connected";

    // Only this account may read it.
    EXPECT_FALSE(QFileInfo(logPath).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The file ends with a newline, which would otherwise add an empty last element.
    const QStringList lines = log().split(u'\n', Qt::SkipEmptyParts);
    // Four lines: the opening note, two from the split message, and one more. It is an ASSERT
    // because the code below indexes into the list.
    ASSERT_EQ(lines.size(), 4) << log().toStdString();
    EXPECT_TRUE(lines[0].contains(u"info vantro.app: log opened")) << lines[0].toStdString();
    // Expects a UTC time with milliseconds and captures the level, the category and the text.
    const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (\w+) ([\w.]+): (.*)$)"));
    const QStringList expected[] = {
        {QStringLiteral("warning"), QStringLiteral("vantro.network"), QStringLiteral("first line")},
        {QStringLiteral("warning"), QStringLiteral("vantro.network"), QStringLiteral("second line")},
        {QStringLiteral("info"), QStringLiteral("vantro.realtime"), QStringLiteral("connected")},
    };
    for (int i = 0; i < 3; ++i) {
        // Shifted by one to pass over the opening note.
        const QRegularExpressionMatch match = shape.match(lines[i + 1]);
        ASSERT_TRUE(match.hasMatch()) << lines[i + 1].toStdString();
        EXPECT_EQ((QStringList{match.captured(1), match.captured(2), match.captured(3)}), expected[i]);
    }
}

// Fills the log well past a small cap, then checks the sizes of both files and that the numbering
// runs on from one to the other.
TEST_F(LogHandlerTest, TheFileIsRotatedPastTheCapKeepingOneOlderFile)
{
    const qint64 cap = 1000;
    // What an earlier run left counts towards the cap.
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    {
        QFile earlier(logPath);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        // 980 bytes plus the 12 of "earlier-run" and its newline make 992, which leaves 8 below
        // the cap. Even a time stamp does not fit, so the first line written has to rotate the
        // file.
        earlier.write(QByteArray(980, 'x') + "earlier-run\n");
    }
    install(LogLevel::warning, cap);
    const QString previousPath = logPath + QStringLiteral(".1");
    // Checked before the test logs anything: installing alone has already moved the earlier
    // content aside.
    EXPECT_TRUE(readFile(previousPath).contains(u"earlier-run"));
    EXPECT_FALSE(readFile(logPath).contains(u"earlier-run"));
    // The number is padded to three digits, so each line has the same length, 57 bytes with its
    // prefix and newline. A hundred of them make 5700 bytes, enough for several rotations under a
    // cap of 1000.
    for (int i = 0; i < 100; ++i)
        qCWarning(lcOrders).noquote() << QStringLiteral("line %1").arg(i, 3, 10, QLatin1Char('0'));
    LogHandler::uninstall();

    EXPECT_LE(QFileInfo(logPath).size(), cap);
    EXPECT_LE(QFileInfo(previousPath).size(), cap);
    // A file is put aside only when it is nearly full: 17 lines of 57 bytes make 969. A much
    // smaller older file would mean rotating too soon.
    EXPECT_GT(QFileInfo(previousPath).size(), cap / 2);
    EXPECT_FALSE(QFileInfo::exists(logPath + QStringLiteral(".2")));
    const QString current = readFile(logPath);
    const QString previous = readFile(previousPath);
    // The last message, then the line that says the file was closed in order.
    EXPECT_TRUE(current.contains(QRegularExpression(QStringLiteral("line 099\n[^\n]* log closed\n$")))) << current.toStdString();
    EXPECT_FALSE(current.contains(u"earlier-run"));
    // Later rotations have replaced the first older file, so the earlier run is gone from both.
    EXPECT_FALSE(previous.contains(u"earlier-run"));
    // No line is lost between the two files: the current one starts where the older one stopped.
    const QRegularExpression number(QStringLiteral("line (\\d{3})"));
    // Walks over all matches and keeps the last, the highest number in the older file.
    const QString lastOfPrevious = [&] {
        QString last;
        for (const QRegularExpressionMatch &m : number.globalMatch(previous))
            last = m.captured(1);
        return last;
    }();
    const QString firstOfCurrent = number.match(current).captured(1);
    EXPECT_EQ(firstOfCurrent.toInt(), lastOfPrevious.toInt() + 1) << previous.toStdString() << current.toStdString();
}

// Sends secrets through the installed handler, to show that the masking is applied on the way to
// the file and not only when the scrubber is called by itself.
TEST_F(LogHandlerTest, SecretsAreMaskedBeforeTheyAreWritten)
{
    install(LogLevel::debug);
    // QDebug quotes the text, so the JSON arrives with escaped quotes.
    qCWarning(lcNetwork) << QStringLiteral(R"({"company_code":"DEMO","password":"pw-secret-1"})");
    qCWarning(lcNetwork).noquote() << "Authorization: Bearer tok-secret-2";
    LogHandler::uninstall();

    const QString text = log();
    EXPECT_FALSE(text.contains(u"pw-secret-1")) << text.toStdString();
    EXPECT_FALSE(text.contains(u"tok-secret-2")) << text.toStdString();
    // The harmless company code is still there, so the message was masked and not dropped as a
    // whole.
    EXPECT_TRUE(text.contains(u"DEMO"));
    EXPECT_TRUE(text.contains(u"Bearer ***"));
}

TEST(LogScrubberTest, MasksSecretValuesAndLeavesTheRest)
{
    // Names match in either case, and spacing and the other fields stay as they were. An escaped
    // quote inside a value must not end it early, or the rest of the secret would remain. A value
    // that is not a string, such as null, is kept, and "tokens" does not count as "token".
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("Authorization: Bearer abc.DEF-123_x"), QStringLiteral("Authorization: Bearer ***")},
        {QStringLiteral("authorization: bearer abc, next"), QStringLiteral("authorization: bearer ***, next")},
        {QStringLiteral(R"({"company_code":"DEMO","password":"demo1234","username":"manager"})"),
         QStringLiteral(R"({"company_code":"DEMO","password":"***","username":"manager"})")},
        {QStringLiteral(R"({"accessToken": "a-1", "refreshToken":"r-2", "tokenType":"Bearer"})"),
         QStringLiteral(R"({"accessToken": "***", "refreshToken":"***", "tokenType":"Bearer"})")},
        {QStringLiteral(R"({"access_token":"x\"y\\z","refresh_token":"q","token":"t"})"),
         QStringLiteral(R"({"access_token":"***","refresh_token":"***","token":"***"})")},
        // JSON as QDebug prints a quoted text.
        {QStringLiteral(R"("{\"password\":\"demo1234\",\"user\":\"lina\"}")"),
         QStringLiteral(R"("{\"password\":\"***\",\"user\":\"lina\"}")")},
        {QStringLiteral(R"("{\"Password\" : \"a\\\\b\\\"c\"}")"), QStringLiteral(R"("{\"Password\" : \"***\"}")")},
        {QStringLiteral("GET /x?token=abc123&page=2"), QStringLiteral("GET /x?token=***&page=2")},
        // Nothing secret: unchanged.
        {QStringLiteral(R"({"password": null, "tokens": 3})"), QStringLiteral(R"({"password": null, "tokens": 3})")},
        {QStringLiteral("POST /api/v1/auth/login/desktop -> 401"), QStringLiteral("POST /api/v1/auth/login/desktop -> 401")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LogScrubber::scrub(c.in).toStdString(), c.out.toStdString()) << c.in.toStdString();
}

// A launched task has no caller waiting for it, so the log is where its exception has to show up.
// The exception type decides the level.
TEST_F(LogHandlerTest, ALaunchedTaskThatFailsLeavesItsMessage)
{
    install(LogLevel::info);
    launchTask([]() -> QCoro::Task<void> {
        throw std::runtime_error("printer on fire");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself, before launchTask received a task.
        co_return;
    }());
    launchTask([]() -> QCoro::Task<void> {
        throw NoInternetException();
        co_return;
    }());
    LogHandler::uninstall();

    const QString text = log();
    EXPECT_TRUE(text.contains(u"warning vantro.app: A task started from the screen failed: printer on fire"))
        << text.toStdString();
    // Being offline is expected at a till: a note, not a warning.
    EXPECT_TRUE(text.contains(u"info vantro.app: A task started from the screen failed: offline")) << text.toStdString();
}

// Checks how settings turn into handler options: the folder comes from database_dir, and the level
// name is accepted with a capital letter.
TEST(LogSettingsTest, TheFileLiesBesideTheDatabaseAtTheConfiguredLevel)
{
    TestTempDir dir;
    const AppSettings settings = AppSettings::resolve(
        {}, QProcessEnvironment(),
        {{QStringLiteral("database_dir"), dir.path()}, {QStringLiteral("log_level"), QStringLiteral("Info")}});
    const LogHandler::Options options = LogHandler::optionsFor(settings);
    EXPECT_EQ(options.filePath, dir.filePath(QStringLiteral("vantro.log")));
    EXPECT_EQ(options.level, LogLevel::info);

    // The default folder is the application data folder, and so is the log's.
    const AppSettings defaults = AppSettings::resolve({}, QProcessEnvironment(), {});
    // Both sides are made absolute, so the comparison does not depend on how either path is
    // spelled.
    EXPECT_EQ(QFileInfo(defaults.logFilePath()).absolutePath(), QFileInfo(defaults.databaseDir).absoluteFilePath());
}

} // namespace

namespace {

// The audit trail keeps one line per event whatever a person typed, and the support page reads
// back today's lines, newest first.
TEST_F(LogHandlerTest, AuditLinesStayOneLineEachAndTodaysAreReadBackNewestFirst)
{
    // The strictest level that still writes. The audit lines are of info level and must appear all
    // the same.
    install(LogLevel::error);
    // Supplies the user and terminal for records that do not name them.
    AuditTrail::setActorSource([] { return AuditTrail::Actor{QStringLiteral("Lina"), QStringLiteral("till-1")}; });
    AuditTrail::record(QStringLiteral("sign-out"), QStringLiteral("online"));
    // A typed name that tries to end the line and pose as another record.
    AuditTrail::recordFor(QStringLiteral("eve\" terminal=\"x\n2026-01-01T00:00:00.000Z info vantro.audit: sign-in"),
                          QStringLiteral("sign-in refused"), QStringLiteral("offline"));
    // A warning lies below the error level and is no audit record, so it must not turn up in the
    // result.
    qCWarning(lcOrders) << "not part of the trail";
    // The source is process-wide; clearing it keeps this actor out of later tests.
    AuditTrail::setActorSource({});
    LogHandler::uninstall();
    {
        // A line of yesterday, in the file rotated before.
        QFile older(logPath + QStringLiteral(".1"));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
        // Uses the handler's own formatter, so the line differs from a real record only by its
        // date, and the date alone must exclude it.
        older.write(LogHandler::formatLine(yesterday, QtInfoMsg, "vantro.audit", QStringLiteral("refund old")).toUtf8() + "\n");
    }

    const QList<AuditTrail::Entry> today = AuditTrail::readDay(logPath, QDate::currentDate());
    ASSERT_EQ(today.size(), 2);
    // The record written second comes first. Its line break has become a space and its quotes are
    // escaped, so the typed text stays inside the user field. recordFor replaces only the user;
    // the terminal still comes from the actor source.
    EXPECT_EQ(today.at(0).text,
              QStringLiteral("sign-in refused user=\"eve\\\" terminal=\\\"x 2026-01-01T00:00:00.000Z info vantro.audit: sign-in\" "
                             "terminal=\"till-1\" offline"));
    EXPECT_EQ(today.at(1).text, QStringLiteral("sign-out user=\"Lina\" terminal=\"till-1\" online"));
    // Less or equal, because both records can fall within the same millisecond.
    EXPECT_LE(today.at(1).at, today.at(0).at);
}

} // namespace
