// The generator's catalog (20,000 products; --products N or VANTRO_BENCH_PRODUCTS for another size),
// sent as one sync answer:
//  - CatalogSync: reading the answer text and applying it, next to the same rows inserted by a plain
//    prepared-statement loop of the sqlite3 C API in one transaction (goal: ratio <= 1.5);
//  - CatalogLoad: reading the stored catalog and turning it into entities, next to stepping every
//    row of the seven tables with a plain SELECT * (goal: ratio <= 2.0);
//  - the peak resident memory of each (goal: <= 250 MB; run one at a time with --benchmark_filter,
//    since the process-wide maxrss keeps the highest figure of everything run before);
//  - CatalogSyncThroughClient: the whole path over loopback HTTP, with the longest time the calling
//    thread's event loop went without running (what the UI thread would feel).
// Ratios are given for wall time and for CPU time (all threads involved); on a shared machine the
// CPU figures move far less from run to run.
#include "bench_task.h"

#include "catalog_generator.h"
#include "sync_answer.h"

#include "core/network/connection_checker.h"
#include "data/core/api/api_client_provider.h"
#include "data/core/api/api_request_context.h"
#include "core/config/app_version.h"
#include "core/localization/app_language.h"
#include "core/utils/heap_release.h"
#include "data/core/database/app_database.h"
#include "data/core/dto/sync_background.h"
#include "data/datasources/api_menu_remote_data_source.h"
#include "data/datasources/sqlite_menu_local_data_source.h"
#include "data/datasources/sqlite_settings_local_data_source.h"
#include "data/repositories/menu_repository_impl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- helpers ---------------------------------------------------------------------------------

// Spins the event loop until the task ends, as the UI thread does while it waits; answers the
// longest stretch in milliseconds during which the loop could not run a 1 ms timer.
template<typename T>
double awaitTask(QCoro::Task<T> task)
{
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGapNs = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    ticker.start();
    auto outcome = std::make_shared<BenchOutcome>();
    auto driver = driveBenchTask<T>(std::move(task), outcome);
    while (!outcome->done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return static_cast<double>(longestGapNs) / 1e6;
}

// CPU time of the calling thread, in nanoseconds: on a shared machine it varies far less than wall time.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The same, for the database thread.
qint64 databaseCpuNs(AppDatabase &database)
{
    qint64 value = 0;
    awaitTask([](AppDatabase &db, qint64 &out) -> QCoro::Task<> {
        out = co_await db.run([](SQLite::Database &) { return threadCpuNs(); });
    }(database, value));
    return value;
}

double ms(qint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

double megabytes(long kilobytes)
{
    return static_cast<double>(kilobytes) / 1024.0;
}

long maxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The peak resident size since the last reset (VmHWM), in kB.
long highWaterKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Gives freed memory back and starts a new peak from the current resident size.
void resetHighWater()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString tempPath(QTemporaryDir &dir)
{
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    return dir.path();
}

// A database file with the schema and nothing else.
void createEmptyDatabase(const QString &folder)
{
    AppDatabase database(folder);
    awaitTask(database.open());
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// ---- the answer and the floor's rows ---------------------------------------------------------

std::string utf8(const QString &text)
{
    return text.toStdString();
}

struct FloorRows
{
    struct Category { int id; int parent; bool hasParent; std::string ar, en; int sort; };
    struct Product { int id, category; std::string nameAr, nameEn, descAr, descEn, sku, barcode; double price, tax; };
    struct Price { int owner, channel; std::string slug; double price; bool hasPrice; int available; };
    struct Variant { int id, product; std::string ar, en, sku, barcode; int isDefault; double price; int sort; };
    struct Topping { int variant, topping; std::string ar, en; double price; int maxQuantity, sort; };

    std::vector<Category> categories;
    std::vector<Product> products;
    std::vector<Price> productPrices;
    std::vector<Variant> variants;
    std::vector<Price> variantPrices;
    std::vector<Topping> toppings;
    std::vector<int> favorites;
};

// The rows the store writes for the generated catalog, ready to bind.
FloorRows floorRowsOf(const MenuCatalogEntity &catalog)
{
    FloorRows rows;
    for (const MenuCategoryEntity &c : catalog.categories)
        rows.categories.push_back({c.id, c.parentId.value_or(0), c.parentId.has_value(), utf8(c.nameAr), utf8(c.nameEn), c.sortOrder});
    for (const MenuProductEntity &p : catalog.products) {
        rows.products.push_back({p.id, p.categoryId, utf8(p.nameAr), utf8(p.nameEn), utf8(p.descriptionAr),
                                 utf8(p.descriptionEn), utf8(p.sku.value_or(QString())), utf8(p.barcode.value_or(QString())),
                                 p.price, p.taxRatePercentage});
        if (p.isFavorite)
            rows.favorites.push_back(p.id);
        for (const ProductChannelPriceEntity &price : p.channelPrices)
            rows.productPrices.push_back({p.id, price.channelId, utf8(price.slug), price.price.value_or(0), price.price.has_value(),
                                          price.available ? 1 : 0});
        int sort = 0;
        for (const ProductVariantEntity &v : p.variants) {
            rows.variants.push_back({v.id, p.id, utf8(v.nameAr.value_or(QString())), utf8(v.nameEn.value_or(QString())),
                                     utf8(v.sku.value_or(QString())), utf8(v.barcode.value_or(QString())), v.isDefault ? 1 : 0,
                                     v.price, sort++});
            for (const ProductChannelPriceEntity &price : v.channelPrices)
                rows.variantPrices.push_back({v.id, price.channelId, utf8(price.slug), price.price.value_or(0),
                                              price.price.has_value(), price.available ? 1 : 0});
            int toppingSort = 0;
            for (const ProductToppingEntity &t : v.toppings)
                rows.toppings.push_back({v.id, t.toppingId, utf8(t.nameAr), utf8(t.nameEn), t.price, t.maxQuantity, toppingSort++});
        }
    }
    return rows;
}

struct Sample
{
    QByteArray answer;
    FloorRows rows;
    qsizetype productCount = 0;
};

// Built once; the generated entities are dropped so that only the answer text stays in memory.
const Sample &sample(bool withFloorRows)
{
    static Sample value;
    static bool rowsBuilt = false;
    if (value.answer.isEmpty() || (withFloorRows && !rowsBuilt)) {
        MenuCatalogEntity catalog = generateCatalog(benchRecipe());
        value.productCount = catalog.products.size();
        if (value.answer.isEmpty())
            value.answer = generateSyncAnswer(catalog);
        if (withFloorRows) {
            value.rows = floorRowsOf(catalog);
            rowsBuilt = true;
        }
    }
    return value;
}

// ---- the measured paths ----------------------------------------------------------------------

void insertFloor(const QString &filePath, const FloorRows &rows)
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(filePath.toUtf8().constData(), &db));
    const auto prepare = [db](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        check(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr));
        return statement;
    };
    const auto text = [](sqlite3_stmt *s, int i, const std::string &value) {
        sqlite3_bind_text(s, i, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    };
    const auto run = [db](sqlite3_stmt *s) {
        check(db, sqlite3_step(s));
        sqlite3_reset(s);
    };
    check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    sqlite3_stmt *category = prepare("INSERT OR REPLACE INTO categories VALUES (?, ?, ?, ?, ?)");
    for (const auto &c : rows.categories) {
        sqlite3_bind_int(category, 1, c.id);
        if (c.hasParent)
            sqlite3_bind_int(category, 2, c.parent);
        else
            sqlite3_bind_null(category, 2);
        text(category, 3, c.ar);
        text(category, 4, c.en);
        sqlite3_bind_int(category, 5, c.sort);
        run(category);
    }
    sqlite3_stmt *product = prepare("INSERT OR REPLACE INTO products VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, '', ?, 1)");
    for (const auto &p : rows.products) {
        sqlite3_bind_int(product, 1, p.id);
        sqlite3_bind_int(product, 2, p.category);
        text(product, 3, p.nameAr);
        text(product, 4, p.nameEn);
        text(product, 5, p.descAr);
        text(product, 6, p.descEn);
        text(product, 7, p.sku);
        text(product, 8, p.barcode);
        sqlite3_bind_double(product, 9, p.price);
        sqlite3_bind_double(product, 10, p.tax);
        run(product);
    }
    const auto insertPrices = [&](const char *sql, const std::vector<FloorRows::Price> &prices) {
        sqlite3_stmt *statement = prepare(sql);
        for (const auto &price : prices) {
            sqlite3_bind_int(statement, 1, price.owner);
            sqlite3_bind_int(statement, 2, price.channel);
            text(statement, 3, price.slug);
            if (price.hasPrice)
                sqlite3_bind_double(statement, 4, price.price);
            else
                sqlite3_bind_null(statement, 4);
            sqlite3_bind_int(statement, 5, price.available);
            run(statement);
        }
        sqlite3_finalize(statement);
    };
    insertPrices("INSERT OR REPLACE INTO product_channel_prices VALUES (?, ?, ?, ?, ?)", rows.productPrices);
    sqlite3_stmt *variant = prepare("INSERT OR REPLACE INTO product_variants VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)");
    for (const auto &v : rows.variants) {
        sqlite3_bind_int(variant, 1, v.id);
        sqlite3_bind_int(variant, 2, v.product);
        text(variant, 3, v.ar);
        text(variant, 4, v.en);
        sqlite3_bind_int(variant, 5, v.isDefault);
        text(variant, 6, v.sku);
        text(variant, 7, v.barcode);
        sqlite3_bind_double(variant, 8, v.price);
        sqlite3_bind_int(variant, 9, v.sort);
        run(variant);
    }
    insertPrices("INSERT OR REPLACE INTO variant_channel_prices VALUES (?, ?, ?, ?, ?)", rows.variantPrices);
    sqlite3_stmt *topping = prepare("INSERT OR REPLACE INTO variant_toppings VALUES (?, ?, ?, ?, ?, ?, NULL, ?)");
    for (const auto &t : rows.toppings) {
        sqlite3_bind_int(topping, 1, t.variant);
        sqlite3_bind_int(topping, 2, t.topping);
        text(topping, 3, t.ar);
        text(topping, 4, t.en);
        sqlite3_bind_double(topping, 5, t.price);
        sqlite3_bind_int(topping, 6, t.maxQuantity);
        sqlite3_bind_int(topping, 7, t.sort);
        run(topping);
    }
    sqlite3_stmt *favorite = prepare("INSERT OR REPLACE INTO favorite_products VALUES (?, ?)");
    for (std::size_t i = 0; i < rows.favorites.size(); ++i) {
        sqlite3_bind_int(favorite, 1, rows.favorites[i]);
        sqlite3_bind_int(favorite, 2, static_cast<int>(i));
        run(favorite);
    }
    for (sqlite3_stmt *statement : {category, product, variant, topping, favorite})
        sqlite3_finalize(statement);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

// Steps every row of the seven tables and touches every value once.
long long selectEverything(const QString &filePath)
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open_v2(filePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr));
    long long touched = 0;
    for (const char *table : {"categories", "products", "product_channel_prices", "favorite_products",
                              "product_variants", "variant_channel_prices", "variant_toppings"}) {
        sqlite3_stmt *statement = nullptr;
        check(db, sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &statement, nullptr));
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(statement, i)) {
                case SQLITE_INTEGER: touched += sqlite3_column_int64(statement, i); break;
                case SQLITE_FLOAT: touched += static_cast<long long>(sqlite3_column_double(statement, i)); break;
                case SQLITE_TEXT: touched += sqlite3_column_bytes(statement, i) + (sqlite3_column_text(statement, i) != nullptr); break;
                default: break;
                }
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return touched;
}

// A database folder holding the whole catalog, written once through the store.
const QString &filledFolder()
{
    static QTemporaryDir dir;
    static bool filled = false;
    if (!filled) {
        AppDatabase database(tempPath(dir));
        SqliteSettingsLocalDataSource settings(database);
        SqliteMenuLocalDataSource store(database, settings, QString());
        // Its own answer text, gone once written: the load figures must not count it.
        awaitTask(store.applySync(decodeSyncAnswer(generateSyncAnswer(generateCatalog(benchRecipe())))));
        filled = true;
    }
    static const QString path = dir.path();
    return path;
}

// ---- benchmarks ------------------------------------------------------------------------------

void BM_CatalogSync(benchmark::State &state)
{
    const Sample &s = sample(true);
    double decodeMs = 0, applyMs = 0, floorMs = 0, oursCpuMs = 0, floorCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir ours;
        QTemporaryDir floor;
        createEmptyDatabase(tempPath(ours));
        createEmptyDatabase(tempPath(floor));
        AppDatabase database(ours.path());
        SqliteSettingsLocalDataSource settings(database);
        SqliteMenuLocalDataSource store(database, settings, QString());
        awaitTask(database.open());
        const qint64 databaseCpuBefore = databaseCpuNs(database);
        state.ResumeTiming();

        const qint64 cpuBefore = threadCpuNs();
        QElapsedTimer clock;
        clock.start();
        // As the endpoint does: the products are read while the store writes them, so "decode" is the
        // part before writing starts and "apply" holds the overlapped rest.
        SyncCatalogData data = startSyncAnswer(s.answer);
        const qint64 decoded = clock.nsecsElapsed();
        awaitTask(store.applySync(std::move(data)));
        const qint64 applied = clock.nsecsElapsed();
        const qint64 cpuAfter = threadCpuNs();

        state.PauseTiming();
        oursCpuMs += ms(cpuAfter - cpuBefore + databaseCpuNs(database) - databaseCpuBefore);
        QElapsedTimer floorClock;
        floorClock.start();
        const qint64 floorCpuBefore = threadCpuNs();
        insertFloor(QDir(floor.path()).filePath(AppDatabase::fileName()), s.rows);
        floorCpuMs += ms(threadCpuNs() - floorCpuBefore);
        floorMs += ms(floorClock.nsecsElapsed());
        decodeMs += ms(decoded);
        applyMs += ms(applied - decoded);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["decode_ms"] = decodeMs / n;
    state.counters["apply_ms"] = applyMs / n;
    state.counters["ours_ms"] = (decodeMs + applyMs) / n;
    state.counters["floor_ms"] = floorMs / n;
    state.counters["ratio"] = (decodeMs + applyMs) / floorMs;
    state.counters["apply_ratio"] = applyMs / floorMs;
    state.counters["cpu_ratio"] = oursCpuMs / floorCpuMs;
    state.counters["answer_MB"] = static_cast<double>(s.answer.size()) / (1024.0 * 1024.0);
    state.counters["products"] = static_cast<double>(s.productCount);
}
BENCHMARK(BM_CatalogSync)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading the answer alone, by each reader: the streaming one is what the sync used before.
void BM_CatalogDecode(benchmark::State &state)
{
    const Sample &s = sample(true);
    const bool streaming = state.range(0) == 1;
    for (auto _ : state) {
        SyncCatalogData data = streaming ? decodeSyncAnswerStreaming(s.answer) : decodeSyncAnswer(s.answer);
        benchmark::DoNotOptimize(data.products.created.size());
        state.PauseTiming();
        data = {};
        state.ResumeTiming();
    }
    state.SetLabel(streaming ? "streaming reader" : "fast reader");
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(s.answer.size()) / (1024.0 * 1024.0),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CatalogDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CatalogLoad(benchmark::State &state)
{
    const QString folder = filledFolder();
    const QString filePath = QDir(folder).filePath(AppDatabase::fileName());
    AppDatabase database(folder);
    SqliteSettingsLocalDataSource settings(database);
    SqliteMenuLocalDataSource store(database, settings, QString());
    awaitTask(database.open());
    double oursMs = 0, floorMs = 0, oursCpuMs = 0, floorCpuMs = 0;
    qsizetype products = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 databaseCpuBefore = databaseCpuNs(database);
        state.ResumeTiming();
        const qint64 cpuBefore = threadCpuNs();
        QElapsedTimer clock;
        clock.start();
        std::optional<MenuCatalogModel> model;
        awaitTask([](SqliteMenuLocalDataSource &source, std::optional<MenuCatalogModel> &out) -> QCoro::Task<> {
            out = co_await source.getCatalog();
        }(store, model));
        // As the repository does: each product's rows are freed as soon as they are converted.
        MenuCatalogEntity entity = MenuCatalogModel::takeEntity(std::move(*model));
        oursMs += ms(clock.nsecsElapsed());
        const qint64 cpuAfter = threadCpuNs();
        products = entity.products.size();

        state.PauseTiming();
        oursCpuMs += ms(cpuAfter - cpuBefore + databaseCpuNs(database) - databaseCpuBefore);
        model.reset();
        entity = {};
        QElapsedTimer floorClock;
        floorClock.start();
        const qint64 floorCpuBefore = threadCpuNs();
        benchmark::DoNotOptimize(selectEverything(filePath));
        floorCpuMs += ms(threadCpuNs() - floorCpuBefore);
        floorMs += ms(floorClock.nsecsElapsed());
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursMs / n;
    state.counters["floor_ms"] = floorMs / n;
    state.counters["ratio"] = oursMs / floorMs;
    state.counters["cpu_ratio"] = oursCpuMs / floorCpuMs;
    state.counters["products"] = static_cast<double>(products);
}
BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// Peak resident memory while one answer is read and applied, as the client does it: the answer is the
// HTTP body (its only copy, with the reader's slack), read while the store writes it. The generator's
// entities are gone before the peak is reset.
void BM_CatalogSyncPeakMemory(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray answer = generateSyncAnswer(generateCatalog(benchRecipe()));
        answer.reserve(answer.size() + 64);
        const double answerMb = static_cast<double>(answer.size()) / (1024.0 * 1024.0);
        releaseFreedHeap();
        QTemporaryDir dir;
        AppDatabase database(tempPath(dir));
        SqliteSettingsLocalDataSource settings(database);
        SqliteMenuLocalDataSource store(database, settings, QString());
        awaitTask(database.open());
        resetHighWater();
        const long before = highWaterKb();
        awaitTask(store.applySync(startSyncAnswer(std::move(answer))));
        state.counters["start_MB"] = megabytes(before);
        state.counters["peak_MB"] = megabytes(highWaterKb());
        state.counters["maxrss_MB"] = megabytes(maxRssKb());
        state.counters["answer_MB"] = answerMb;
    }
}
BENCHMARK(BM_CatalogSyncPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Peak resident memory while the stored catalog is read and turned into entities (kept alive, as
// the order screen keeps them).
void BM_CatalogLoadPeakMemory(benchmark::State &state)
{
    const QString folder = filledFolder();
    for (auto _ : state) {
        AppDatabase database(folder);
        SqliteSettingsLocalDataSource settings(database);
        auto local = std::make_shared<SqliteMenuLocalDataSource>(database, settings, QString());
        MenuRepositoryImpl repository(nullptr, local);
        awaitTask(database.open());
        resetHighWater();
        const long before = highWaterKb();
        std::optional<MenuCatalogEntity> catalog;
        awaitTask([](MenuRepositoryImpl &source, std::optional<MenuCatalogEntity> &out) -> QCoro::Task<> {
            out = co_await source.loadCatalog();
        }(repository, catalog));
        state.counters["start_MB"] = megabytes(before);
        state.counters["peak_MB"] = megabytes(highWaterKb());
        state.counters["maxrss_MB"] = megabytes(maxRssKb());
        state.counters["products"] = static_cast<double>(catalog->products.size());
    }
}
BENCHMARK(BM_CatalogLoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// One HTTP answer on loopback, served from a plain thread so that serving it costs the measured
// event loop nothing.
class OneShotServer
{
public:
    explicit OneShotServer(QByteArray body) : m_body(std::move(body))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_socket, 4) != 0)
            throw std::runtime_error("cannot listen on loopback");
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~OneShotServer()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    void serve()
    {
        const int client = ::accept(m_socket, nullptr, nullptr);
        if (client < 0)
            return;
        // Reads the request head and its body, whatever they hold.
        std::string request;
        char buffer[8192];
        std::size_t needed = std::string::npos;
        while (request.size() < needed) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(n));
            const std::size_t head = request.find("\r\n\r\n");
            if (head != std::string::npos && needed == std::string::npos) {
                std::size_t contentLength = 0;
                const std::size_t at = request.find("ontent-Length: ");
                if (at != std::string::npos)
                    contentLength = std::stoul(request.substr(at + 15));
                needed = head + 4 + contentLength;
            }
        }
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ";
        head += std::to_string(m_body.size());
        head += "\r\nConnection: close\r\n\r\n";
        ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
        qsizetype sent = 0;
        while (sent < m_body.size()) {
            const ssize_t n = ::send(client, m_body.constData() + sent, static_cast<std::size_t>(m_body.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        ::shutdown(client, SHUT_WR);
        while (::recv(client, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(client);
    }

    QByteArray m_body;
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
};

// The peak here also counts the served copy of the answer and the HTTP stack's buffers.
void BM_CatalogSyncThroughClient(benchmark::State &state)
{
    const Sample &s = sample(false);
    if (!AppVersion::isInitialized())
        AppVersion::init(QStringLiteral("1.0.0"));
    AppLanguage::sync(QStringLiteral("en"));
    double longestStallMs = 0;
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OneShotServer backend(s.answer);
        OneShotServer probe(QByteArrayLiteral("{}"));
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(backend.port());
        ConnectionChecker::Options options;
        options.useSystemNetworkReports = false;
        ConnectionChecker checker({QUrl(QStringLiteral("http://127.0.0.1:%1/probe").arg(probe.port()))}, options);
        ApiRequestContext context;
        ApiClientProvider provider(origin + QStringLiteral("/api/v1"), checker, context, nullptr,
                                   ApiClientProvider::defaultTransferTimeout, false);
        QTemporaryDir dir;
        AppDatabase database(tempPath(dir));
        SqliteSettingsLocalDataSource settings(database);
        auto local = std::make_shared<SqliteMenuLocalDataSource>(database, settings, QString());
        MenuRepositoryImpl repository(std::make_shared<ApiMenuRemoteDataSource>(provider.syncApi(), local), local);
        awaitTask(database.open());
        resetHighWater();
        state.ResumeTiming();

        longestStallMs = std::max(longestStallMs, awaitTask(repository.syncCatalog()));
        peakMb = std::max(peakMb, megabytes(highWaterKb()));
    }
    // The same loop while nothing but waiting happens, for how much of a stall the machine itself makes.
    const double idleStallMs = awaitTask(SyncBackground::run([] {
        QThread::msleep(2000);
        return 0;
    }));
    state.counters["longest_event_loop_stall_ms"] = longestStallMs;
    state.counters["idle_loop_stall_ms"] = idleStallMs;
    state.counters["peak_MB"] = peakMb;
}
BENCHMARK(BM_CatalogSyncThroughClient)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
