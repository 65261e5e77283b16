// Cost of one awaited round trip through the database thread, next to the same statement run
// directly on the calling thread; and the two writes that matter at the till, queueing one order
// and applying a full catalog sync, with the rollback journal next to the write-ahead log (both
// with synchronous=FULL).
//
// The files go to VANTRO_BENCH_DIR when it is set, else to the temporary folder: a tmpfs there
// makes every fsync free and the journal comparison meaningless.
#include "bench_task.h"
#include "catalog_generator.h"
#include "sync_answer.h"

#include "data/core/database/app_database.h"
#include "domain/orders/place_order_request.h"
#include "data/datasources/sqlite_menu_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/datasources/sqlite_settings_local_data_source.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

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

// A scratch folder under VANTRO_BENCH_DIR when set, else under the temporary folder.
class BenchDir
{
public:
    BenchDir()
        : m_dir(qEnvironmentVariableIsEmpty("VANTRO_BENCH_DIR")
                    ? QDir::tempPath() + QStringLiteral("/vantro_bench-XXXXXX")
                    : qEnvironmentVariable("VANTRO_BENCH_DIR") + QStringLiteral("/vantro_bench-XXXXXX"))
    {
    }
    QTemporaryDir &dir() { return m_dir; }

private:
    QTemporaryDir m_dir;
};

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

// ---- rollback journal against write-ahead log ------------------------------------------------

enum Journal : int64_t { rollbackJournal = 0, writeAheadLog = 1 };

const char *journalName(int64_t journal)
{
    return journal == writeAheadLog ? "wal" : "rollback";
}

// Opens the database as the client does, then puts it in the journal mode under test.
void openWithJournal(AppDatabase &database, int64_t journal)
{
    awaitTask(database.open());
    const std::string wanted = journal == writeAheadLog ? "wal" : "delete";
    awaitTask(database.run([wanted](SQLite::Database &db) {
        const std::string mode = db.execAndGet("PRAGMA journal_mode = " + wanted).getString();
        if (mode != wanted)
            throw std::runtime_error("journal mode " + mode + " instead of " + wanted);
        db.exec("PRAGMA synchronous = FULL");
    }));
}

// An order of a few lines with toppings and a payment, as the till queues it when offline.
PendingOrderEntity pendingOrder(int n)
{
    PlaceOrderRequest request;
    request.channelId = 1;
    request.placedOffline = true;
    request.pricingMode = QStringLiteral("exclusive");
    request.customerName = QStringLiteral("Walk-in");
    for (int line = 0; line < 6; ++line) {
        PlaceOrderItemRequest item;
        item.productId = 100 + line;
        item.productVariantId = 1000 + line;
        item.productName = QStringLiteral("Chicken shawarma wrap, large %1").arg(line);
        item.quantity = 1 + line % 3;
        item.unitPrice = 3.25;
        item.totalBeforeDiscount = 3.25 * (1 + line % 3);
        item.totalAfterDiscount = item.totalBeforeDiscount;
        item.taxPercentage = 16.0;
        item.taxAmount = 0.52;
        item.totalAfterTax = item.totalBeforeDiscount + 0.52;
        item.toppings = {{1 + line, 1}, {20 + line, 2}};
        request.items.append(item);
        request.subtotal += item.totalBeforeDiscount;
    }
    request.total = request.subtotal * 1.16;
    request.payment = PlaceOrderPaymentRequest{QStringLiteral("Cash"), 1, request.total};
    const QString id = QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
    return PendingOrderEntity{.id = id,
                              .idempotencyKey = id,
                              .request = request,
                              .createdAt = QDateTime::currentDateTimeUtc(),
                              .attempts = 0,
                              .lastError = {}};
}

// One order queued per iteration, each its own commit (what an offline "Place order" costs).
void BM_PendingOrderWrite(benchmark::State &state)
{
    BenchDir scratch;
    AppDatabase database(tempDirPath(scratch.dir()));
    openWithJournal(database, state.range(0));
    SqlitePendingOrdersLocalDataSource queue(database);
    int n = 0;
    for (auto _ : state)
        awaitTask(queue.upsert(pendingOrder(++n)));
    state.SetLabel(journalName(state.range(0)));
}
BENCHMARK(BM_PendingOrderWrite)->Arg(rollbackJournal)->Arg(writeAheadLog)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// A full sync of the generated 20,000-product catalog over the one already stored: the store
// empties the catalog tables and writes them again in one transaction. Decoding is not timed.
void BM_CatalogSyncApply(benchmark::State &state)
{
    static const QByteArray answer = generateSyncAnswer(generateCatalog());
    BenchDir scratch;
    AppDatabase database(tempDirPath(scratch.dir()));
    openWithJournal(database, state.range(0));
    SqliteSettingsLocalDataSource settings(database);
    SqliteMenuLocalDataSource store(database, settings, QString());
    awaitTask(store.applySync(decodeSyncAnswer(answer)));
    for (auto _ : state) {
        state.PauseTiming();
        SyncCatalogData data = decodeSyncAnswer(answer);
        state.ResumeTiming();
        awaitTask(store.applySync(std::move(data)));
    }
    state.SetLabel(journalName(state.range(0)));
}
BENCHMARK(BM_CatalogSyncApply)->Arg(rollbackJournal)->Arg(writeAheadLog)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
