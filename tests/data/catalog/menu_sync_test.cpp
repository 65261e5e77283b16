/*
 * Runs the menu repository end to end against a scripted HTTP backend and an on-disk database, and
 * checks when it syncs, what it sends and what ends up stored. Each test seeds a store, registers
 * answers by path, calls the repository, then looks at the recorded requests and the tables. The
 * stored "lastSyncAt" cursor links the tests: it decides between a full and an incremental sync,
 * and it may move only when an answer was applied. Requests recorded while seeding have to be
 * cleared before a test counts its own.
 */
#include "catalog_answers.h"
#include "catalog_db.h"

#include "core/network/no_internet_exception.h"
#include "data/datasources/api_menu_remote_data_source.h"
#include "data/datasources/sqlite_menu_local_data_source.h"
#include "data/datasources/sqlite_settings_local_data_source.h"
#include "data/repositories/menu_repository_impl.h"
#include "support/api_test_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

using test::ApiTestEnv;
using test::exec;
using test::rows;
using Response = test::HttpFixtureServer::Response;

namespace {

// Used both to register answers and to look up recorded requests, so a test can count the calls to
// one endpoint without the other.
const QByteArray catalogPath = "/api/v1/sync/catalog";
const QByteArray favoritesPath = "/api/v1/sync/favorites";

// The repository over the real client stack, a loopback backend and a real database file.
struct SyncFixture
{
    // With online set to false a sync throws NoInternetException even when an answer has been
    // registered.
    explicit SyncFixture(bool online = true) : env(ApiClientProvider::defaultTransferTimeout, online) {}

    // Takes only the "data" part and wraps it in the envelope. Registering again for the same path
    // replaces the earlier answer, which is how a test seeds with "c1" and then syncs to "c2".
    void answer(const QByteArray &data) { env.backend.on("POST", catalogPath, Response::json(200, ApiTestEnv::envelope(data))); }
    // The "lastSyncAt" of every catalog sync sent so far.
    QList<Json> sentCursors() const
    {
        QList<Json> cursors;
        // at() throws on an absent key, so a request without "lastSyncAt" fails the test instead
        // of passing for one that sent null.
        for (const auto &request : env.backend.requestsTo(catalogPath))
            cursors.append(Json::parse(request.body.toStdString()).at("lastSyncAt"));
        return cursors;
    }
    QStringList productNames() { return rows(database, "SELECT name_en FROM products ORDER BY id"); }

    // The order of these members matters: each is built from the ones above it, and destruction
    // runs in reverse, so the database goes away before its folder does.
    ApiTestEnv env;
    TestTempDir dir;
    AppDatabase database{dir.path()};
    SqliteSettingsLocalDataSource settings{database};
    std::shared_ptr<SqliteMenuLocalDataSource> local =
        std::make_shared<SqliteMenuLocalDataSource>(database, settings, QStringLiteral("https://img.test/a.png"));
    // The remote source and the repository share one local store, so both work on the same
    // database.
    MenuRepositoryImpl repository{std::make_shared<ApiMenuRemoteDataSource>(env.provider->syncApi(), local), local};
};

// The smallest catalog that counts as complete: a product with a variant and a channel price. Its
// cursor is "c1".
const QByteArray oneProduct = R"({"syncCompletedAt":"c1","categories":{"created":[{"id":1,"name":{"en":"Drinks"}}]},
    "products":{"created":[{"id":1,"categoryId":1,"name":{"en":"Tea"},"variants":[{"id":11,"isDefault":true,"price":"1.50",
    "prices":[{"channelId":1,"slug":"normal","price":"1.50","available":true}]}]}]},"favorites":{"productIds":[1]}})";

// A store written before variants and channel prices were kept.
void seedOldStore(SyncFixture &f)
{
    // The inserts name no columns, so the values must match the column count and order of the
    // tables. The cursor "c0" is present, yet a sync must ignore it because product 7 has no
    // variant rows.
    exec(f.database, "INSERT INTO categories VALUES (1, NULL, '', 'Old', 0);"
                     "INSERT INTO products VALUES (7, 1, '', 'Old tea', '', '', NULL, NULL, 1.0, NULL, '', 0, 0);"
                     "INSERT INTO settings VALUES ('catalog_last_sync_at', 'c0')");
}

// The stored cursor is sent only if the store is complete and the sync isn't forced; otherwise
// null asks for the full catalog.
TEST(MenuRepositoryTest, ChoosesAFullOrAnIncrementalSync)
{
    struct Case
    {
        const char *name;
        std::function<void(SyncFixture &)> seed;
        bool force;
        // Null stands for a full sync, a string for an incremental one from that cursor.
        Json expectedCursor;
    };
    // Leaves a complete store with cursor "c1", the starting point that several cases then damage
    // in one respect.
    const auto synced = [](SyncFixture &f) {
        f.answer(oneProduct);
        test::await(f.repository.syncCatalog());
    };
    // The cases differ in what is missing. Without channel prices the cursor "c1" is still stored
    // but null is sent. An empty cursor goes out as "" because its row exists, while a deleted row
    // gives null.
    const Case cases[] = {
        {"empty store", [](SyncFixture &) {}, false, nullptr},
        {"complete store", synced, false, "c1"},
        {"complete store, forced", synced, true, nullptr},
        {"store without variants", seedOldStore, false, nullptr},
        {"store without channel prices",
         [&](SyncFixture &f) {
             synced(f);
             exec(f.database, "DELETE FROM product_channel_prices");
         },
         false, nullptr},
        {"empty cursor",
         [&](SyncFixture &f) {
             synced(f);
             exec(f.database, "UPDATE settings SET value = '' WHERE key = 'catalog_last_sync_at'");
         },
         false, ""},
        {"no cursor",
         [&](SyncFixture &f) {
             synced(f);
             exec(f.database, "DELETE FROM settings WHERE key = 'catalog_last_sync_at'");
         },
         false, nullptr},
    };
    for (const Case &c : cases) {
        SyncFixture f;
        c.seed(f);
        // Drops the request made while seeding, so the count below covers only the sync under
        // test.
        f.env.backend.clearRequests();
        f.answer(R"({"syncCompletedAt":"c2"})");
        test::await(f.repository.syncCatalog(c.force));
        // Must stop the test on failure, since the next line indexes the list.
        ASSERT_EQ(f.sentCursors().size(), 1) << c.name;
        EXPECT_EQ(f.sentCursors()[0], c.expectedCursor) << c.name;
        // Full or incremental, an applied answer moves the cursor to the new value.
        EXPECT_EQ(test::await(f.local->getLastSyncAt()), QStringLiteral("c2")) << c.name;
    }
}

// A sync that fails at any of these points must leave both the tables and the cursor as the last
// good sync left them.
TEST(MenuRepositoryTest, AFailedSyncKeepsTheCursorAndTheCatalog)
{
    struct Case
    {
        const char *name;
        Response answer;
        // The HTTP status for a transport error, and 0 when HTTP succeeded but the envelope
        // refused the call or held no data.
        int status; // -1: a decoding failure
        std::optional<QString> message;
    };
    // The numeric channel price sits in an answer with "branchChanged" set and a new cursor, so
    // the decoding error has to come before any of it reaches the store.
    const Case cases[] = {
        {"server error", Response::json(503, R"({"message":"Maintenance"})"), 503, QStringLiteral("Maintenance")},
        {"refused", Response::json(200, R"({"success":false,"message":"Branch closed","data":{}})"), 0,
         QStringLiteral("Branch closed")},
        {"no data", Response::json(200, R"({"success":true,"message":"Nothing"})"), 0, QStringLiteral("Nothing")},
        {"channel price as a number",
         Response::json(200, ApiTestEnv::envelope(R"({"syncCompletedAt":"c2","branchChanged":true,"products":{"created":[
             {"id":2,"variants":[{"id":21,"prices":[{"channelId":1,"price":2.5}]}]}]}})")),
         -1, std::nullopt},
        {"malformed", Response::json(200, R"({"success":true,"data":{"syncCompletedAt":"c2")"), -1, std::nullopt},
    };
    for (const Case &c : cases) {
        SyncFixture f;
        f.answer(oneProduct);
        test::await(f.repository.syncCatalog());
        // Taken after a successful sync, so the comparison below is against a filled catalog
        // rather than an empty one.
        const QStringList before = test::catalogSnapshot(f.database);

        f.env.backend.on("POST", catalogPath, c.answer);
        if (c.status < 0) {
            EXPECT_THROW(test::await(f.repository.syncCatalog()), DecodingException) << c.name;
        } else {
            const RemoteApiException error = test::remoteFailure(f.repository.syncCatalog());
            EXPECT_EQ(error.statusCode(), c.status) << c.name;
            EXPECT_EQ(error.message(), c.message) << c.name;
        }
        EXPECT_EQ(test::catalogSnapshot(f.database), before) << c.name;
        EXPECT_EQ(test::await(f.local->getLastSyncAt()), QStringLiteral("c1")) << c.name;
    }

    // Nothing was synced before, so the cursor must still be absent afterwards, not an empty
    // string.
    SyncFixture offline(false);
    offline.answer(oneProduct);
    EXPECT_THROW(test::await(offline.repository.syncCatalog()), NoInternetException);
    EXPECT_FALSE(test::await(offline.local->getLastSyncAt()));
}

// Loading syncs by itself only for a store that has products but lacks their variants or prices.
TEST(MenuRepositoryTest, LoadingFillsAnOldStoreOnceAndOtherwiseReadsTheStore)
{
    {
        // An empty store is returned as it is: loading must not contact the backend.
        SyncFixture empty;
        const MenuCatalogEntity catalog = test::await(empty.repository.loadCatalog());
        EXPECT_TRUE(catalog.categories.isEmpty() && catalog.products.isEmpty());
        EXPECT_EQ(catalog.orderLabel, QStringLiteral("0482"));
        EXPECT_TRUE(empty.env.backend.requests().isEmpty());
    }
    {
        SyncFixture old;
        seedOldStore(old);
        old.answer(oneProduct);
        const MenuCatalogEntity catalog = test::await(old.repository.loadCatalog());
        // The seeded "c0" isn't sent, because an incremental answer would not bring the missing
        // variants.
        EXPECT_EQ(old.sentCursors(), QList<Json>{nullptr});
        // The answer creates products, so the old rows were wiped before the new ones went in.
        ASSERT_EQ(catalog.products.size(), 1);
        EXPECT_EQ(catalog.products[0].nameEn, QStringLiteral("Tea"));
        EXPECT_EQ(catalog.products[0].price, 1.5);
        EXPECT_TRUE(catalog.products[0].isFavorite);
        EXPECT_EQ(old.productNames(), QStringList{QStringLiteral("Tea")});

        // Now complete: later loads read the store without asking the backend.
        old.env.backend.clearRequests();
        EXPECT_EQ(test::await(old.repository.loadCatalog()), catalog);
        EXPECT_TRUE(old.env.backend.requests().isEmpty());
    }
    {
        SyncFixture unreachable;
        seedOldStore(unreachable);
        // The failed refill is not passed on to the caller: loading falls back to the old rows.
        unreachable.env.backend.on("POST", catalogPath, Response::json(503, "{}"));
        const MenuCatalogEntity catalog = test::await(unreachable.repository.loadCatalog());
        ASSERT_EQ(catalog.products.size(), 1);
        EXPECT_EQ(catalog.products[0].nameEn, QStringLiteral("Old tea"));
        // Product 7 has no variant row, yet loading still gives it one variant.
        EXPECT_EQ(catalog.products[0].variants.size(), 1);
        // Shows that the refill was tried, and tried once.
        EXPECT_EQ(unreachable.sentCursors().size(), 1);
    }
}

// Favourites are sent first, then a full sync runs, and the list the caller passed wins over the
// one the backend returns.
TEST(MenuRepositoryTest, SavingFavouritesSendsThemSyncsFullyAndKeepsTheChosenOrder)
{
    SyncFixture f;
    f.answer(oneProduct);
    test::await(f.repository.syncCatalog());
    f.env.backend.clearRequests();

    // The backend answers 3, 7 here and in the sync below, while the caller saves 7, 1. Only the
    // caller's list may end up in the table.
    f.env.backend.on("POST", favoritesPath, Response::json(200, R"({"success":true,"data":{"productIds":[3,7]}})"));
    f.answer(R"({"syncCompletedAt":"c2","products":{"updated":[{"id":7,"categoryId":1,"variants":[{"id":71,"isDefault":true}]},
        {"id":3,"categoryId":1,"variants":[{"id":31,"isDefault":true}]}]},"favorites":{"productIds":[3,7]}})");
    const MenuCatalogEntity catalog = test::await(f.repository.saveFavorites({7, 1}));

    const auto favoriteRequests = f.env.backend.requestsTo(favoritesPath);
    ASSERT_EQ(favoriteRequests.size(), 1);
    EXPECT_EQ(favoriteRequests[0].body, QByteArray(R"({"productIds":[7,1]})"));
    EXPECT_EQ(f.sentCursors(), QList<Json>{nullptr});
    // Each row reads "product|position", counted from 0. Product 3 is missing although the sync
    // answer names it a favourite.
    EXPECT_EQ(rows(f.database, "SELECT product_id, sort_order FROM favorite_products ORDER BY sort_order"),
              (QStringList{QStringLiteral("7|0"), QStringLiteral("1|1")}));
    // Collected in catalog order, so the result is 1, 7 and not the chosen 7, 1. Product 1 also
    // had to survive the full sync, whose answer lists only updates.
    QList<int> favorites;
    for (const MenuProductEntity &product : catalog.products) {
        if (product.isFavorite)
            favorites.append(product.id);
    }
    EXPECT_EQ(favorites, (QList<int>{1, 7}));
    EXPECT_EQ(test::await(f.local->getLastSyncAt()), QStringLiteral("c2"));

    // A refused favourites call ends the operation before any sync.
    f.env.backend.clearRequests();
    f.env.backend.on("POST", favoritesPath, Response::json(200, R"({"success":false,"message":"Not allowed"})"));
    const RemoteApiException error = test::remoteFailure(f.repository.saveFavorites({3}));
    EXPECT_EQ(error.statusCode(), 0);
    EXPECT_EQ(error.message(), QStringLiteral("Not allowed"));
    EXPECT_TRUE(f.sentCursors().isEmpty());
    // The refused list {3} must not reach the store, so the earlier choice stays.
    EXPECT_EQ(rows(f.database, "SELECT product_id FROM favorite_products ORDER BY sort_order"),
              (QStringList{QStringLiteral("7"), QStringLiteral("1")}));
}

// The body is checked to be above the client's threshold before it is used, so the test fails if
// the generated answer ever shrinks below it.
TEST(MenuRepositoryTest, ALargeAnswerIsAppliedWholeAndItsUpdateAnnouncementIsSeen)
{
    SyncFixture f;
    QByteArray body = test::CatalogAnswer{1, 3000, QStringLiteral("big-1"), false, QString()}.envelope();
    ASSERT_GT(body.size(), ApiClient::backgroundParseThreshold);
    // Removes the closing brace so that "meta" can be added as one more top-level key. This needs
    // an envelope that ends exactly in "}".
    body.chop(1);
    body += R"(,"meta":{"update":{"updateAvailable":true,"latestVersion":"9.1.0"}}})";
    f.env.backend.on("POST", catalogPath, Response::json(200, body));

    test::await(f.repository.syncCatalog());
    EXPECT_EQ(rows(f.database, "SELECT COUNT(*) FROM products"), QStringList{QStringLiteral("3000")});
    // 3000 products with 3 variants of 4 toppings each give 36000 rows, so a lost batch would show
    // in the count.
    EXPECT_EQ(rows(f.database, "SELECT COUNT(*) FROM variant_toppings"), QStringList{QStringLiteral("36000")});
    EXPECT_EQ(test::await(f.local->getLastSyncAt()), QStringLiteral("big-1"));
    ASSERT_TRUE(f.env.updates.optionalUpdate());
    EXPECT_EQ(f.env.updates.optionalUpdate()->latestVersion, QStringLiteral("9.1.0"));

    const MenuCatalogEntity catalog = test::await(f.repository.loadCatalog());
    ASSERT_EQ(catalog.products.size(), 3000);
    // Ids start at 1 and the catalog keeps their order, so index 41 holds product 42.
    const MenuProductEntity &product = catalog.products.at(41);
    EXPECT_EQ(product.id, 42);
    EXPECT_EQ(product.variants.size(), 3);
    EXPECT_EQ(product.variants.at(1).toppings.size(), 4);
    // The product's own SKU and its price for channel 2 are those of its second variant, not its
    // first.
    EXPECT_EQ(product.sku, QStringLiteral("SKU-42-2"));
    ASSERT_TRUE(product.priceForChannel(2));
    EXPECT_DOUBLE_EQ(*product.priceForChannel(2), product.variants.at(1).price + 1.5);
}

// Both ways an answer is read: products handed over while the store writes them, and (after a
// byte-order mark, which only the streaming reader takes) all read before writing.
TEST(MenuRepositoryTest, AFollowedSyncReportsTheDownloadThenEachProductSaved)
{
    // 3000 products without the mark and 250 with it cover both ways of reading.
    for (const auto &[count, bom] : {std::pair{3000, false}, std::pair{250, true}}) {
        SCOPED_TRACE(count);
        SyncFixture f;
        const QByteArray body = (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray())
            + test::CatalogAnswer{1, count, QStringLiteral("big-1"), false, QString()}.envelope();
        f.env.backend.on("POST", catalogPath, Response::json(200, body));
        using Stage = CatalogSyncProgress::Stage;
        std::mutex mutex;
        QList<CatalogSyncProgress::Snapshot> seen;
        // The callback holds references to the mutex and the list, so the sync has to finish
        // before they go out of scope; the await below sees to that.
        auto progress = std::make_shared<CatalogSyncProgress>([&](const CatalogSyncProgress::Snapshot &snapshot) {
            const std::lock_guard lock(mutex);
            seen.append(snapshot);
        });

        test::await(f.repository.syncCatalog(false, progress));

        ASSERT_FALSE(seen.isEmpty());
        // One index walks through the whole record: downloads first, then a single reading report,
        // then saving until the end.
        qsizetype i = 0;
        for (; i < seen.size() && seen.at(i).stage == Stage::downloading; ++i) {
            EXPECT_EQ(seen.at(i).total, body.size());
            EXPECT_LE(seen.at(i).done, body.size());
        }
        ASSERT_GT(i, 0) << "no download was reported";
        // The last download report must reach the full body size, byte-order mark included.
        EXPECT_EQ(seen.at(i - 1).done, body.size());
        ASSERT_LT(i, seen.size());
        // Steps past exactly one reading report; a second one would fail the saving check in the
        // loop.
        EXPECT_EQ(seen.at(i++).stage, Stage::reading);
        qint64 saved = 0;
        for (; i < seen.size(); ++i) {
            ASSERT_EQ(seen.at(i).stage, Stage::saving);
            EXPECT_EQ(seen.at(i).total, count);
            // Saved counts may repeat but not fall, and the last must equal the product count.
            EXPECT_GE(seen.at(i).done, saved);
            saved = seen.at(i).done;
        }
        EXPECT_EQ(saved, count);
        EXPECT_EQ(rows(f.database, "SELECT COUNT(*) FROM products"), QStringList{QString::number(count)});
    }
}

} // namespace
