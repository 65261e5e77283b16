// Cost of one awaited round trip through the database thread, next to the same statement run
// directly on the calling thread.
#include "bench_task.h"

#include "data/core/database/app_database.h"
#include "data/datasources/sqlite_settings_local_data_source.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Spins the event loop until the task ends, as a UI thread would while it waits.
template<typename T>
void awaitTask(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<BenchOutcome>();
    auto driver = driveBenchTask<T>(std::move(task), outcome);
    while (!outcome->done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

QString tempDirPath(QTemporaryDir &dir)
{
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    return dir.path();
}

void BM_EmptyJobRoundTrip(benchmark::State &state)
{
    QTemporaryDir dir;
    AppDatabase database(tempDirPath(dir));
    awaitTask(database.open());
    for (auto _ : state)
        awaitTask(database.run([](SQLite::Database &) { return 0; }));
}
BENCHMARK(BM_EmptyJobRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_GetSettingAwaited(benchmark::State &state)
{
    QTemporaryDir dir;
    AppDatabase database(tempDirPath(dir));
    SqliteSettingsLocalDataSource settings(database);
    awaitTask(settings.setSetting(QStringLiteral("catalog_tax_pricing_mode"), QStringLiteral("inclusive")));
    for (auto _ : state)
        awaitTask(settings.getSetting(QStringLiteral("catalog_tax_pricing_mode")));
}
BENCHMARK(BM_GetSettingAwaited)->Unit(benchmark::kMicrosecond);

void BM_SetSettingAwaited(benchmark::State &state)
{
    QTemporaryDir dir;
    AppDatabase database(tempDirPath(dir));
    SqliteSettingsLocalDataSource settings(database);
    awaitTask(database.open());
    int n = 0;
    for (auto _ : state)
        awaitTask(settings.setSetting(QStringLiteral("daily_order_number"), QString::number(++n)));
}
BENCHMARK(BM_SetSettingAwaited)->Unit(benchmark::kMicrosecond);

// Baselines: the same statements on a connection of the calling thread, no thread hop.
void BM_GetSettingDirect(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        AppDatabase database(tempDirPath(dir));
        awaitTask(database.open());
    }
    SQLite::Database db(dir.filePath(AppDatabase::fileName()).toStdString(), SQLite::OPEN_READWRITE);
    for (auto _ : state) {
        SQLite::Statement query(db, "SELECT value FROM settings WHERE key = ? LIMIT 1");
        query.bind(1, QStringLiteral("offline_ready").toStdString());
        std::optional<QString> value;
        if (query.executeStep())
            value = QString::fromStdString(query.getColumn(0).getString());
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetSettingDirect)->Unit(benchmark::kMicrosecond);

void BM_SetSettingDirect(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        AppDatabase database(tempDirPath(dir));
        awaitTask(database.open());
    }
    SQLite::Database db(dir.filePath(AppDatabase::fileName()).toStdString(), SQLite::OPEN_READWRITE);
    int n = 0;
    for (auto _ : state) {
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)");
        insert.bind(1, "daily_order_number");
        insert.bind(2, std::to_string(++n));
        insert.exec();
    }
}
BENCHMARK(BM_SetSettingDirect)->Unit(benchmark::kMicrosecond);

} // namespace
