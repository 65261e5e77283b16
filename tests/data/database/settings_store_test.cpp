/*
 * Checks that settings written through the SQLite data source read back unchanged, and that the
 * daily order number built on them counts and restarts correctly. Tests on the fixture share one
 * database in a temporary directory, reached through the data source alone or through a repository
 * that also takes a clock. The counter keeps its state in two settings, a date and a number, so
 * the tests move the clock or plant stored values and then compare what peeking and taking return.
 * A last test places the database where it cannot be opened and expects the SQLite error from the
 * awaited calls.
 */
#include "data/core/database/app_database.h"
#include "data/datasources/sqlite_settings_local_data_source.h"
#include "data/repositories/local_settings_repository_impl.h"

#include "old_schema_files.h"
#include "support/await.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace {

class SettingsStore : public ::testing::Test
{
protected:
    // Counts rows with plain SQL, bypassing the data source, so a duplicate or lost row shows even
    // when reads by key look right.
    int settingsRows()
    {
        return test::await(database.run(
            [](SQLite::Database &db) { return db.execAndGet("SELECT COUNT(*) FROM settings").getInt(); }));
    }

    // Declaration order matters: the database needs the directory and the data source needs the
    // database, and destruction runs in reverse.
    TestTempDir dir;
    AppDatabase database{dir.path()};
    SqliteSettingsLocalDataSource settings{database};
};

TEST_F(SettingsStore, ReadsNothingForAMissingKeyAndTheLastWrittenValueOtherwise)
{
    EXPECT_EQ(test::await(settings.getSetting(QStringLiteral("catalog_last_sync_at"))), std::nullopt);

    test::await(settings.setSetting(QStringLiteral("catalog_last_sync_at"), QStringLiteral("cursor-1")));
    // The second write to the same key must replace the first, not add a row.
    test::await(settings.setSetting(QStringLiteral("catalog_last_sync_at"), QStringLiteral("cursor-2")));

    EXPECT_EQ(test::await(settings.getSetting(QStringLiteral("catalog_last_sync_at"))), QStringLiteral("cursor-2"));
    // No test code writes this key; a new database already holds it, which is why the row count
    // below is 2 and not 1.
    EXPECT_EQ(test::await(settings.getSetting(QStringLiteral("offline_ready"))), QStringLiteral("false"));
    EXPECT_EQ(settingsRows(), 2);
}

TEST_F(SettingsStore, KeysAndValuesAreStoredVerbatim)
{
    // If the key were pasted into the SQL text, its quote would end the literal and the DELETE
    // would run; as a bound value it is just an odd key.
    const QString hostileKey = QStringLiteral("x'); DELETE FROM settings; --");
    // The null QString compares equal to an empty one, so the first case requires a present but
    // empty value, not nullopt.
    const QString values[] = {QString(), QStringLiteral("  padded  "), QStringLiteral("it's \"quoted\" %_"),
                              QStringLiteral("قائمة الطعام ✓")};
    for (const QString &value : values) {
        test::await(settings.setSetting(hostileKey, value));
        EXPECT_EQ(test::await(settings.getSetting(hostileKey)), value);
    }
    EXPECT_EQ(test::await(settings.getSetting(QStringLiteral("x"))), std::nullopt);
    // Four writes under one key leave one row, next to the offline_ready row that was there from
    // the start.
    EXPECT_EQ(settingsRows(), 2);
}

// A clock the test can move while a repository is already using it.
class ManualClock
{
public:
    explicit ManualClock(QDateTime now) : m_now(std::make_shared<QDateTime>(std::move(now))) {}
    LocalSettingsRepositoryImpl::Clock function() const
    {
        // The lambda copies the shared pointer, not the time, so a later set() is seen by
        // functions handed out earlier, and they stay valid even after the clock object is gone.
        return [now = m_now] { return *now; };
    }
    void set(QDateTime now) { *m_now = std::move(now); }

private:
    std::shared_ptr<QDateTime> m_now;
};

QDateTime storeLocalTime(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime);
}

TEST_F(SettingsStore, DailyOrderNumberCountsUpWithinADayAndRestartsOnTheNext)
{
    ManualClock clock(storeLocalTime(2024, 5, 7, 8));
    LocalSettingsRepositoryImpl repository(settings, clock.function());

    EXPECT_EQ(test::await(repository.takeNextDailyOrderNumber()), 1);
    EXPECT_EQ(test::await(repository.takeNextDailyOrderNumber()), 2);
    // Fifteen hours later is still the same local date, so the count goes on from 2 to 3.
    clock.set(storeLocalTime(2024, 5, 7, 23));
    EXPECT_EQ(test::await(repository.takeNextDailyOrderNumber()), 3);
    EXPECT_EQ(test::await(settings.getSetting(QStringLiteral("daily_order_number_date"))), QStringLiteral("2024-05-07"));
    EXPECT_EQ(test::await(settings.getSetting(QStringLiteral("daily_order_number"))), QStringLiteral("3"));

    // Midnight itself already belongs to the new day.
    clock.set(storeLocalTime(2024, 5, 8, 0));
    EXPECT_EQ(test::await(repository.takeNextDailyOrderNumber()), 1);
    EXPECT_EQ(test::await(repository.takeNextDailyOrderNumber()), 2);
    EXPECT_EQ(test::await(settings.getSetting(QStringLiteral("daily_order_number_date"))), QStringLiteral("2024-05-08"));
}

TEST_F(SettingsStore, PeekingTheDailyOrderNumberTakesNothing)
{
    ManualClock clock(storeLocalTime(2024, 5, 7, 8));
    LocalSettingsRepositoryImpl repository(settings, clock.function());
    const auto stored = [this] {
        return std::pair(test::await(settings.getSetting(QStringLiteral("daily_order_number_date"))),
                         test::await(settings.getSetting(QStringLiteral("daily_order_number"))));
    };

    EXPECT_EQ(test::await(repository.peekNextDailyOrderNumber()), 1);
    EXPECT_EQ(test::await(repository.peekNextDailyOrderNumber()), 1);
    // Two peeks on an empty store answer 1 without writing even the date.
    EXPECT_EQ(stored().first, std::nullopt);
    EXPECT_EQ(test::await(repository.takeNextDailyOrderNumber()), 1);
    EXPECT_EQ(test::await(repository.takeNextDailyOrderNumber()), 2);
    EXPECT_EQ(test::await(repository.peekNextDailyOrderNumber()), 3);
    EXPECT_EQ(test::await(repository.peekNextDailyOrderNumber()), 3);
    EXPECT_EQ(test::await(repository.takeNextDailyOrderNumber()), 3);

    // Past midnight the next order is the day's first, and the stored counter stays until it is taken.
    clock.set(storeLocalTime(2024, 5, 8, 0));
    EXPECT_EQ(test::await(repository.peekNextDailyOrderNumber()), 1);
    EXPECT_EQ(stored(), std::pair(std::optional(QStringLiteral("2024-05-07")), std::optional(QStringLiteral("3"))));
    EXPECT_EQ(test::await(repository.takeNextDailyOrderNumber()), 1);
}

// One stored state and the number it must lead to; nullopt means the key is not written at all.
struct StoredCounter
{
    std::optional<QString> date;
    std::optional<QString> number;
    int expected;
};

TEST_F(SettingsStore, DailyOrderNumberReadsWhateverIsStored)
{
    // Only a positive whole number under exactly today's date is continued, as 41 gives 42.
    // Anything else starts at 1, including -4, which must not become -3.
    const StoredCounter cases[] = {
        {QStringLiteral("2024-05-07"), QStringLiteral("41"), 42},
        {QStringLiteral("2024-05-07"), QStringLiteral("0"), 1},
        {QStringLiteral("2024-05-07"), QStringLiteral("-4"), 1},
        {QStringLiteral("2024-05-07"), QStringLiteral("abc"), 1},
        {QStringLiteral("2024-05-07"), QString(), 1},
        {QStringLiteral("2024-05-07"), QStringLiteral("4.5"), 1},
        {QStringLiteral("2024-05-07"), std::nullopt, 1},
        {QStringLiteral("2024-5-7"), QStringLiteral("41"), 1},  // not the stored form of today
        {QStringLiteral("2024-05-06"), QStringLiteral("41"), 1},
        {std::nullopt, QStringLiteral("41"), 1},
    };
    for (const StoredCounter &c : cases) {
        // Each case gets its own database, so a key left out is really absent and not a leftover
        // of the case before.
        TestTempDir caseDir;
        AppDatabase caseDatabase(caseDir.path());
        SqliteSettingsLocalDataSource caseSettings(caseDatabase);
        if (c.date)
            test::await(caseSettings.setSetting(QStringLiteral("daily_order_number_date"), *c.date));
        if (c.number)
            test::await(caseSettings.setSetting(QStringLiteral("daily_order_number"), *c.number));
        LocalSettingsRepositoryImpl repository(caseSettings, [] { return storeLocalTime(2024, 5, 7); });

        // A peek reads every stored form the way taking does.
        EXPECT_EQ(test::await(repository.peekNextDailyOrderNumber()), c.expected)
            << "date " << c.date.value_or(QStringLiteral("<none>")).toStdString() << ", number "
            << c.number.value_or(QStringLiteral("<none>")).toStdString();
        // Peeking first must not change the outcome, so taking is held to the same expected
        // number.
        EXPECT_EQ(test::await(repository.takeNextDailyOrderNumber()), c.expected)
            << "date " << c.date.value_or(QStringLiteral("<none>")).toStdString() << ", number "
            << c.number.value_or(QStringLiteral("<none>")).toStdString();
        // Taking overwrites whatever was stored with the plain number it returned, so "abc"
        // becomes "1".
        EXPECT_EQ(test::await(caseSettings.getSetting(QStringLiteral("daily_order_number"))),
                  QString::number(c.expected));
    }
}

TEST(SettingsStoreFailure, DatabaseErrorsReachTheCaller)
{
    TestTempDir dir;
    // A regular file stands where a directory would be needed, so no database can be created
    // beneath it.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    old_schema::writeBytes(blocker, "x");
    // Construction is outside the throw checks: the failure has to surface from the awaited calls,
    // not here.
    AppDatabase database(blocker + QStringLiteral("/data"));
    SqliteSettingsLocalDataSource settings(database);
    LocalSettingsRepositoryImpl repository(settings, [] { return storeLocalTime(2024, 5, 7); });

    EXPECT_THROW(test::await(settings.getSetting(QStringLiteral("offline_ready"))), SQLite::Exception);
    EXPECT_THROW(test::await(settings.setSetting(QStringLiteral("k"), QStringLiteral("v"))), SQLite::Exception);
    EXPECT_THROW(test::await(repository.takeNextDailyOrderNumber()), SQLite::Exception);
}

} // namespace
