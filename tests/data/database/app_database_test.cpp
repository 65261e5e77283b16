/*
 * Runs AppDatabase against real SQLite files in temporary folders. Jobs go in through run() or
 * transaction(), which hand back coroutine tasks, and test::await waits on the test's own thread
 * until a task yields its value or throws its failure. The file is opened by the first request, so
 * open errors come out of an awaited job and not out of the constructor. Files that must exist
 * beforehand are written with the old_schema helpers before that request. A second, plain
 * SQLite::Database on the same path serves as an outside observer or as a rival for the lock.
 */
#include "data/core/database/app_database.h"

#include "old_schema_files.h"
#include "support/await.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct ThreadsSeen
{
    QThread *firstJob = nullptr;
    QThread *secondJob = nullptr;
    QThread *resumedOn = nullptr;
};

// The coroutine keeps only the pointer, so the database has to outlive the task. Each job returns
// the thread it ran on, while resumedOn is read in the coroutine body after the last co_await.
QCoro::Task<ThreadsSeen> observeThreads(AppDatabase *database)
{
    ThreadsSeen seen;
    seen.firstJob = co_await database->run([](SQLite::Database &) { return QThread::currentThread(); });
    seen.secondJob = co_await database->run([](SQLite::Database &) { return QThread::currentThread(); });
    seen.resumedOn = QThread::currentThread();
    co_return seen;
}

TEST(AppDatabase, RunsJobsOnOneThreadOfItsOwnAndResumesTheCallerOnItsThread)
{
    // Declared before the database and so destroyed after it: the connection is gone before the
    // folder object is. The other tests keep the same order.
    TestTempDir dir;
    AppDatabase database(dir.path());

    const ThreadsSeen seen = test::await(observeThreads(&database));

    EXPECT_NE(seen.firstJob, QThread::currentThread());
    EXPECT_EQ(seen.secondJob, seen.firstJob);
    EXPECT_EQ(seen.resumedOn, QThread::currentThread());
}

TEST(AppDatabase, NothingIsOpenedBeforeTheFirstRequest)
{
    TestTempDir dir;
    // Two folder levels are missing, so the later open has to create the whole path and not just
    // the last part.
    const QString databaseDir = dir.filePath(QStringLiteral("not/yet"));
    {
        AppDatabase database(databaseDir);
        EXPECT_EQ(database.filePath(), databaseDir + QStringLiteral("/dulo_pos.db"));
    }
    // Checked after the first object has been built, asked for its path and destroyed. None of the
    // three may leave a folder behind.
    EXPECT_FALSE(QFileInfo::exists(databaseDir));

    AppDatabase database(databaseDir);
    test::await(database.open());
    EXPECT_TRUE(QFileInfo(database.filePath()).isFile());
}

TEST(AppDatabase, ResultsAndFailuresReachTheCallerWithTheirTypes)
{
    TestTempDir dir;
    AppDatabase database(dir.path());

    // The return type is spelt out so that an optional, not a plain QString, travels through the
    // task. The row read is one that a new database already contains.
    const std::optional<QString> value = test::await(database.run([](SQLite::Database &db) -> std::optional<QString> {
        return QString::fromStdString(db.execAndGet("SELECT value FROM settings WHERE key = 'offline_ready'").getString());
    }));
    EXPECT_EQ(value, QStringLiteral("false"));

    // A try block instead of EXPECT_THROW, because the error code and the text are checked as
    // well. An exception of another type would escape the handler and fail the test.
    try {
        test::await(database.run([](SQLite::Database &db) { return db.execAndGet("SELECT * FROM no_such_table").getInt(); }));
        ADD_FAILURE() << "no failure";
    } catch (const SQLite::Exception &error) {
        EXPECT_EQ(error.getErrorCode(), SQLITE_ERROR);
        EXPECT_NE(std::string(error.what()).find("no such table: no_such_table"), std::string::npos) << error.what();
    }

    // EXPECT_THROW accepts std::domain_error or a class derived from it, so a failure rewrapped as
    // its base std::logic_error would not pass.
    EXPECT_THROW(test::await(database.run([](SQLite::Database &) { throw std::domain_error("not mine"); })),
                 std::domain_error);

    // A failed job leaves the connection usable.
    test::await(database.run([](SQLite::Database &db) { db.exec("INSERT INTO settings VALUES ('a', 'b')"); }));
    // Two rows: the one a new file starts with and the one just inserted.
    EXPECT_EQ(test::await(database.run(
                  [](SQLite::Database &db) { return db.execAndGet("SELECT COUNT(*) FROM settings").getInt(); })),
              2);
}

TEST(AppDatabase, JobsRunOneAtATimeInTheOrderTheyWereStarted)
{
    TestTempDir dir;
    AppDatabase database(dir.path());
    test::await(database.run([](SQLite::Database &db) { db.exec("CREATE TABLE job_log (n INTEGER NOT NULL)"); }));

    // The tasks are collected first and awaited afterwards, so jobs pile up in the queue instead
    // of each one finishing before the next is started.
    std::vector<QCoro::Task<>> tasks;
    for (int n = 0; n < 40; ++n) {
        // n is captured by value, since the job runs on another thread when the loop may have
        // moved on.
        tasks.push_back(database.run([n](SQLite::Database &db) {
            SQLite::Statement insert(db, "INSERT INTO job_log (n) VALUES (?)");
            insert.bind(1, n);
            insert.exec();
        }));
    }
    for (auto &task : tasks)
        test::await(std::move(task));

    const std::vector<int> order = test::await(database.run([](SQLite::Database &db) {
        // In a table without deletions the rowid grows with each insert, so this order is the
        // order in which the jobs ran: 0, 1, 2 up to 39.
        SQLite::Statement query(db, "SELECT n FROM job_log ORDER BY rowid");
        std::vector<int> numbers;
        while (query.executeStep())
            numbers.push_back(query.getColumn(0).getInt());
        return numbers;
    }));
    std::vector<int> expected(40);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
}

TEST(AppDatabase, TransactionCommitsWhenTheJobReturnsAndRollsBackWhenItThrows)
{
    TestTempDir dir;
    AppDatabase database(dir.path());
    const auto insertTwo = [](SQLite::Database &db) {
        db.exec("INSERT INTO settings VALUES ('one', '1')");
        db.exec("INSERT INTO settings VALUES ('two', '2')");
    };
    // Counts just the two test keys, so the row that a new file already holds does not disturb the
    // result.
    const auto count = [](SQLite::Database &db) {
        return db.execAndGet("SELECT COUNT(*) FROM settings WHERE key IN ('one', 'two')").getInt();
    };

    // The first two inserts succeed and the third breaks the key on 'one'. The exception has to
    // undo the earlier two as well, hence the count of 0 below.
    EXPECT_THROW(test::await(database.transaction([insertTwo](SQLite::Database &db) {
                     insertTwo(db);
                     db.exec("INSERT INTO settings VALUES ('one', 'again')"); // primary key clash
                 })),
                 SQLite::Exception);
    EXPECT_EQ(test::await(database.run(count)), 0);

    // The same keys can be inserted again because the failed attempt left nothing. The 42 shows
    // that a job's value passes through the commit to the caller.
    EXPECT_EQ(test::await(database.transaction([insertTwo](SQLite::Database &db) {
                  insertTwo(db);
                  return 42;
              })),
              42);
    EXPECT_EQ(test::await(database.run(count)), 2);
}

TEST(AppDatabase, FirstRequestsThatOverlapShareOneConnection)
{
    TestTempDir dir;
    AppDatabase database(dir.path());

    // Both start before the event loop runs, so the second is queued while the first opens the file.
    // A temporary table is visible only on the connection that created it.
    auto first = database.run([](SQLite::Database &db) {
        db.exec("CREATE TEMP TABLE marker (x INTEGER)");
        return db.getHandle();
    });
    auto second = database.run([](SQLite::Database &db) {
        // sqlite_temp_master lists the temporary objects of the asking connection, so a count of 1
        // means this job sees the first job's table.
        const bool marker = db.execAndGet("SELECT COUNT(*) FROM sqlite_temp_master WHERE name = 'marker'").getInt() == 1;
        return std::make_pair(db.getHandle(), marker);
    });

    sqlite3 *const firstHandle = test::await(std::move(first));
    const auto [secondHandle, sawMarker] = test::await(std::move(second));
    // Equal handles alone could also come from a closed connection whose address was used again.
    // The marker table rules that out.
    EXPECT_EQ(secondHandle, firstHandle);
    EXPECT_TRUE(sawMarker);
    EXPECT_EQ(test::await(database.run(
                  [](SQLite::Database &db) { return db.execAndGet("SELECT COUNT(*) FROM settings").getInt(); })),
              1);
}

TEST(AppDatabase, DestroyingItLetsQueuedJobsFinishAndClosesTheFile)
{
    TestTempDir dir;
    auto database = std::make_unique<AppDatabase>(dir.path());
    // Copied now, because the object is gone by the time the path is needed.
    const QString path = database->filePath();

    std::vector<QCoro::Task<int>> tasks;
    tasks.push_back(database->run([](SQLite::Database &db) {
        // Keeps the database thread busy so that the ten inserts are still waiting in the queue
        // when the object is destroyed.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        db.exec("CREATE TABLE job_log (n INTEGER NOT NULL)");
        // Task 0 yields 0 and the insert of n yields n, so each result can be checked against its
        // index in the vector.
        return 0;
    }));
    for (int n = 1; n <= 10; ++n) {
        tasks.push_back(database->run([n](SQLite::Database &db) {
            SQLite::Statement insert(db, "INSERT INTO job_log (n) VALUES (?)");
            insert.bind(1, n);
            insert.exec();
            return n;
        }));
    }
    // From here on the tasks outlive the database. Their results must still be delivered when they
    // are awaited below.
    database.reset();

    for (int n = 0; n <= 10; ++n)
        EXPECT_EQ(test::await(std::move(tasks[n])), n);
    // Another connection can take the write lock at once: nothing is left open.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    // This connection has no busy timeout, so a write lock still held elsewhere would make the
    // begin throw at once instead of waiting.
    SQLite::Transaction exclusive(db, SQLite::TransactionBehavior::EXCLUSIVE);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM job_log").getInt(), 10);
}

// The job itself cannot fail, so an exception here comes from opening the file. The message must
// name the file and the reason, and the code must be the SQLite one given.
void expectOpenFailure(AppDatabase &database, const std::string &reason, int errorCode)
{
    try {
        test::await(database.run([](SQLite::Database &) { return 0; }));
        ADD_FAILURE() << "the open did not fail";
    } catch (const SQLite::Exception &error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(database.filePath().toStdString()), std::string::npos) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
        EXPECT_EQ(error.getErrorCode(), errorCode) << message;
    }
}

// The parameter is the content of the file that sits in the database's place.
class AppDatabaseForeignFile : public ::testing::TestWithParam<QByteArray>
{
};

TEST_P(AppDatabaseForeignFile, IsLeftUntouchedAndTheNextRequestTriesAgain)
{
    TestTempDir dir;
    const QString path = dir.filePath(AppDatabase::fileName());
    old_schema::writeBytes(path, GetParam());
    AppDatabase database(dir.path());

    expectOpenFailure(database, "file is not a database", SQLITE_NOTADB);
    // The second request meets the same file and must report the same error, with no half-open
    // connection left from the first.
    expectOpenFailure(database, "file is not a database", SQLITE_NOTADB);
    EXPECT_EQ(old_schema::readBytes(path), GetParam());
    // Listing the folder's files also catches a journal, -wal or -shm file left next to the
    // foreign one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{AppDatabase::fileName()});

    // Once the user moves the file away, the same object opens a new one.
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".bak")));
    test::await(database.open());
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(old_schema::userVersion(db), AppDatabase::schemaVersion);
}

// Three bytes, shorter than a SQLite header; 4200 bytes of text; and a header that differs from
// the real "SQLite format 3" in one character. The explicit length 16 keeps that header's closing
// zero byte, where a plain C string would end.
INSTANTIATE_TEST_SUITE_P(Contents, AppDatabaseForeignFile,
                         ::testing::Values(QByteArray("abc"), QByteArray("Receipt notes\n").repeated(300),
                                           QByteArray("SQLite format 2\0", 16) + QByteArray(4000, '\x5a')));

TEST(AppDatabase, UnusableLocationFailsWithThePathAndIsRetried)
{
    TestTempDir dir;

    // The folder would have to be made below a plain file.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    old_schema::writeBytes(blocker, "keep me");
    AppDatabase belowFile(blocker + QStringLiteral("/data"));
    // The folder cannot be created, yet the failure still arrives as a SQLite::Exception, so
    // callers handle it like other open errors.
    expectOpenFailure(belowFile, "cannot create the folder " + blocker.toStdString() + "/data", SQLITE_CANTOPEN);
    EXPECT_EQ(old_schema::readBytes(blocker), QByteArray("keep me"));
    // With the file out of the way the same path can be created, and the same object has to
    // succeed without being rebuilt.
    ASSERT_TRUE(QFile::remove(blocker));
    test::await(belowFile.open());
    EXPECT_TRUE(QFileInfo(belowFile.filePath()).isFile());

    // The database's own name is taken by a folder.
    const QString folderDir = dir.filePath(QStringLiteral("folder"));
    // The folder gets a child so that the last check can tell whether the client removed or
    // emptied what was in its way.
    ASSERT_TRUE(QDir().mkpath(folderDir + QStringLiteral("/dulo_pos.db/inside")));
    AppDatabase onFolder(folderDir);
    expectOpenFailure(onFolder, "unable to open database file", SQLITE_CANTOPEN);
    EXPECT_TRUE(QFileInfo(onFolder.filePath() + QStringLiteral("/inside")).isDir());
}

// Another connection holds the write lock for a moment while the client opens or writes: the client
// waits for it instead of failing with "database is locked".
struct BusyCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char *name;
    int oldVersion; // the file of an earlier release to start from; 0: none (the holder starts an empty one)
    bool openFirst; // the client's connection is open before the holder takes the lock
};

class AppDatabaseBusy : public ::testing::TestWithParam<BusyCase>
{
};

TEST_P(AppDatabaseBusy, WaitsForAnotherConnectionsWriteInsteadOfFailing)
{
    TestTempDir dir;
    const QString path = dir.filePath(AppDatabase::fileName());
    if (GetParam().oldVersion > 0)
        old_schema::writeFile(path, GetParam().oldVersion);
    AppDatabase database(dir.path());
    if (GetParam().openFirst)
        test::await(database.open());

    // OPEN_CREATE is needed for the case in which neither an old file nor the client has made the
    // database yet.
    SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // IMMEDIATE takes the write lock at the begin, without a write of its own. Declared after the
    // connection, the transaction is destroyed before it and can still roll back if the test ends
    // early.
    auto holding = std::make_unique<SQLite::Transaction>(other, SQLite::TransactionBehavior::IMMEDIATE);
    // Raised before the commit: no write of the client can succeed before it.
    std::atomic<bool> released = false;
    QObject timerScope; // a test that fails early takes its pending timer with it
    // The timer fires in this thread's event loop, which runs while the await below waits. The
    // commit therefore happens on the thread that owns the other connection, 300 ms after the
    // client may have begun waiting.
    QTimer::singleShot(300, &timerScope, [&] {
        released = true;
        holding->commit();
    });

    // The flag is atomic because the timer sets it on this thread and the job reads it on the
    // database's. Reading it after the insert tells whether the write had to wait.
    const bool sawRelease = test::await(database.run([&released](SQLite::Database &db) {
        db.exec("INSERT INTO settings VALUES ('marker', 'client')");
        return released.load();
    }));
    EXPECT_TRUE(sawRelease);
    // The wait must not have cut the schema work short: new and upgraded files alike end at the
    // current version.
    EXPECT_EQ(test::await(database.run([](SQLite::Database &db) { return db.execAndGet("PRAGMA user_version").getInt(); })),
              AppDatabase::schemaVersion);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppDatabaseBusy,
                         ::testing::Values(BusyCase{"OpeningANewFile", 0, false},
                                           BusyCase{"UpgradingAnOldFile", 8, false},
                                           BusyCase{"WritingToAnOpenFile", 0, true}),
                         [](const ::testing::TestParamInfo<BusyCase> &info) { return std::string(info.param.name); });

std::string journalMode(AppDatabase &database)
{
    return test::await(database.run([](SQLite::Database &db) { return db.execAndGet("PRAGMA journal_mode").getString(); }));
}

TEST(AppDatabase, NewAndOlderFilesUseTheWriteAheadLogWithFullSync)
{
    TestTempDir dir;
    {
        AppDatabase database(dir.filePath(QStringLiteral("new")));
        EXPECT_EQ(journalMode(database), "wal");
        // The synchronous setting belongs to a connection and is not stored in the file, so it has
        // to be asked through the client's own connection.
        EXPECT_EQ(test::await(database.run([](SQLite::Database &db) { return db.execAndGet("PRAGMA synchronous").getInt(); })),
                  2); // FULL
    }
    // A file of an earlier release, with its rollback journal.
    const QString oldDir = dir.filePath(QStringLiteral("old"));
    ASSERT_TRUE(QDir().mkpath(oldDir));
    // Version 5 is the first with pending_orders, whose single row is counted at the end to show
    // that the upgrade kept it.
    old_schema::writeFile(QDir(oldDir).filePath(AppDatabase::fileName()), 5);
    {
        SQLite::Database db(QDir(oldDir).filePath(AppDatabase::fileName()).toStdString(), SQLite::OPEN_READONLY);
        ASSERT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "delete");
    }
    AppDatabase database(oldDir);
    EXPECT_EQ(journalMode(database), "wal");
    EXPECT_EQ(test::await(database.run([](SQLite::Database &db) {
                  return db.execAndGet("SELECT COUNT(*) FROM pending_orders").getInt();
              })),
              1);
}

// Sets the process's file-creation mask for a scope, so that what the client creates does not
// depend on the mask the test happened to be started with.
class UmaskScope
{
public:
    // umask sets the new mask and returns the old one in a single call. The mask belongs to the
    // whole process, so it also covers files created on the database's thread.
    explicit UmaskScope(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_previous); }
    UmaskScope(const UmaskScope &) = delete;
    UmaskScope &operator=(const UmaskScope &) = delete;

private:
    mode_t m_previous;
};

// Returns the permission bits alone, or -1 when the path cannot be examined, which equals no real
// mode. A regular file's 0100600 becomes 0600.
int modeOf(const QString &path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 0777);
}

TEST(AppDatabase, FolderFileAndJournalsAreReadableByTheirUserOnly)
{
    // Under this mask an ordinary folder comes out as 0755, so 0700 below has to be the client's
    // doing.
    const UmaskScope mask(022);
    TestTempDir dir;
    const QString folder = dir.filePath(QStringLiteral("data/till"));
    AppDatabase database(folder);
    test::await(database.run([](SQLite::Database &db) { db.exec("INSERT INTO settings VALUES ('a', 'b')"); }));

    EXPECT_EQ(modeOf(folder), 0700);
    // The database is still open here on purpose: SQLite normally deletes the -wal and -shm files
    // when the last connection closes.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString path = database.filePath() + suffix;
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_EQ(modeOf(path), 0600) << path.toStdString();
    }
}

TEST(AppDatabase, AFileOfAnEarlierReleaseIsMadePrivateInTheFolderItHad)
{
    const UmaskScope mask(022);
    TestTempDir dir;
    const QString folder = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(AppDatabase::fileName());
    old_schema::writeFile(path, 8);
    // Confirms the starting point: without it, a file that was private from the beginning would
    // prove nothing.
    ASSERT_EQ(modeOf(path), 0644);

    AppDatabase database(folder);
    test::await(database.run([](SQLite::Database &db) { db.exec("INSERT INTO settings VALUES ('a', 'b')"); }));

    EXPECT_EQ(modeOf(path), 0600);
    // SQLite gives a new -wal file the permissions of the database file, so the file has to be
    // made private before the journal is created.
    EXPECT_EQ(modeOf(path + QStringLiteral("-wal")), 0600);
    // A folder the user made (and may share) keeps its mode.
    EXPECT_EQ(modeOf(folder), 0755);
}

} // namespace
