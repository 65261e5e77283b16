/*
 * Opens database files through AppDatabase and checks what is left on disk, going through a
 * second, plain SQLite connection. A test prepares a file (none at all, an older version, one with
 * a change already made, or one marked newer), notes its rows, tables or bytes, lets the app open
 * it, and then inspects the result. The handwritten table list in currentTables() is the reference
 * for the schema, and most tests reach it through expectCurrentSchema(). Connections used for
 * preparing or inspecting sit in their own scopes, so they are closed before the app opens the
 * same file or its bytes are read.
 */
#include "data/core/database/app_database.h"

#include "old_schema_files.h"
#include "support/await.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <iterator>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// One row of SQLite's table info in a form that can be compared, so that a table's expected and
// actual columns can be matched as two vectors.
struct Column
{
    std::string name;
    std::string type;
    // Holds the declared NOT NULL flag. SQLite does not report it for a primary key column unless
    // the declaration spells it out.
    bool notNull = false;
    // The default as SQL source text, not as a value: a text default keeps its quotes, as in
    // 'queued' for pending_orders.state. An empty optional means that the column declares no
    // default.
    std::optional<std::string> defaultValue;
    int primaryKeyPart = 0; // 0: not in the key; 1, 2: position in the key

    friend bool operator==(const Column &, const Column &) = default;
    // Lets gtest print readable columns when two lists differ; withDefault("attempts", "INTEGER",
    // "0") comes out as: attempts INTEGER NOT NULL DEFAULT 0 pk=0.
    friend std::ostream &operator<<(std::ostream &out, const Column &c)
    {
        return out << c.name << ' ' << c.type << (c.notNull ? " NOT NULL" : "")
                   << (c.defaultValue ? " DEFAULT " + *c.defaultValue : std::string()) << " pk=" << c.primaryKeyPart;
    }
};

// A key column declared without NOT NULL. The default part of 1 suits a key made of a single
// column.
Column key(std::string name, std::string type, int part = 1) { return {std::move(name), std::move(type), false, {}, part}; }
// For the tables with two-column keys, which do declare NOT NULL. The part has no default here
// because the position, 1 or 2, must be given for both columns.
Column keyNotNull(std::string name, std::string type, int part) { return {std::move(name), std::move(type), true, {}, part}; }
Column required(std::string name, std::string type) { return {std::move(name), std::move(type), true, {}, 0}; }
Column optional(std::string name, std::string type) { return {std::move(name), std::move(type), false, {}, 0}; }
// The result is NOT NULL as well. The value must be written exactly as in the CREATE or ALTER
// statement, quotes included, because it is compared as text.
Column withDefault(std::string name, std::string type, std::string value)
{
    return {std::move(name), std::move(type), true, std::move(value), 0};
}

// Every table of a current file, column by column in declaration order.
const std::map<std::string, std::vector<Column>> &currentTables()
{
    // Shared by held_orders and on_hold_orders, which must have identical columns. It has to stand
    // before the map, whose initializer copies it.
    static const std::vector<Column> parkedOrder{key("id", "TEXT"), required("name", "TEXT"),
                                                 required("held_at", "TEXT"), required("lines_json", "TEXT")};
    // The order inside a vector matters: ALTER TABLE ADD COLUMN appends, so a column added by an
    // upgrade belongs at the end of its list, or upgraded and new files could not both match. The
    // order of the tables does not matter, since the map sorts them by name.
    static const std::map<std::string, std::vector<Column>> tables{
        {"settings", {key("key", "TEXT"), required("value", "TEXT")}},
        {"categories",
         {key("id", "INTEGER"), optional("parent_id", "INTEGER"), required("name_ar", "TEXT"),
          required("name_en", "TEXT"), required("sort_order", "INTEGER")}},
        {"products",
         {key("id", "INTEGER"), required("category_id", "INTEGER"), required("name_ar", "TEXT"),
          required("name_en", "TEXT"), required("desc_ar", "TEXT"), required("desc_en", "TEXT"),
          optional("sku", "TEXT"), optional("barcode", "TEXT"), required("price", "REAL"),
          optional("default_price", "REAL"), required("image_url", "TEXT"),
          withDefault("tax_rate_percentage", "REAL", "0"), withDefault("has_variants", "INTEGER", "0")}},
        {"favorite_products", {key("product_id", "INTEGER"), required("sort_order", "INTEGER")}},
        {"product_channel_prices",
         {keyNotNull("product_id", "INTEGER", 1), keyNotNull("channel_id", "INTEGER", 2), required("slug", "TEXT"),
          optional("price", "REAL"), required("available", "INTEGER")}},
        {"product_variants",
         {key("id", "INTEGER"), required("product_id", "INTEGER"), optional("name_ar", "TEXT"),
          optional("name_en", "TEXT"), required("is_default", "INTEGER"), optional("sku", "TEXT"),
          optional("barcode", "TEXT"), optional("image_url", "TEXT"), required("price", "REAL"),
          required("sort_order", "INTEGER")}},
        {"variant_channel_prices",
         {keyNotNull("variant_id", "INTEGER", 1), keyNotNull("channel_id", "INTEGER", 2), required("slug", "TEXT"),
          optional("price", "REAL"), required("available", "INTEGER")}},
        {"variant_toppings",
         {keyNotNull("variant_id", "INTEGER", 1), keyNotNull("topping_id", "INTEGER", 2),
          required("name_ar", "TEXT"), required("name_en", "TEXT"), required("price", "REAL"),
          required("max_quantity", "INTEGER"), optional("image_url", "TEXT"), required("sort_order", "INTEGER")}},
        {"held_orders", parkedOrder},
        {"on_hold_orders", parkedOrder},
        {"pending_orders",
         {key("id", "TEXT"), required("idempotency_key", "TEXT"), required("request_json", "TEXT"),
          required("created_at", "TEXT"), withDefault("attempts", "INTEGER", "0"), optional("last_error", "TEXT"),
          optional("placed_by", "TEXT"), withDefault("state", "TEXT", "'queued'"), optional("company_code", "TEXT"),
          optional("branch_id", "INTEGER"), optional("device_id", "TEXT")}},
        {"order_invoices",
         {key("order_id", "TEXT"), optional("qr_code", "TEXT"), required("status", "TEXT"),
          required("simulated", "INTEGER"), required("updated_at", "TEXT")}},
        {"offline_profiles",
         {keyNotNull("company_code", "TEXT", 1), keyNotNull("username", "TEXT", 2), required("verifier", "TEXT"),
          required("profile_json", "TEXT"), required("signed_in_at", "TEXT")}},
        {"order_prints",
         {key("idempotency_key", "TEXT"), required("print_job", "TEXT"), optional("order_id", "TEXT"),
          withDefault("state", "TEXT", "'pending'"), required("created_at", "TEXT"), optional("company_code", "TEXT"),
          optional("branch_id", "INTEGER")}},
    };
    return tables;
}

// The sorted order is relied on twice: in the direct comparison with the names read from the file,
// and by std::set_difference in the upgrade test.
std::vector<std::string> currentTableNames()
{
    std::vector<std::string> names;
    for (const auto &[name, columns] : currentTables())
        names.push_back(name);
    return names; // std::map keeps them sorted
}

std::vector<Column> columnsOf(SQLite::Database &db, const std::string &table)
{
    SQLite::Statement query(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid");
    query.bind(1, table);
    std::vector<Column> columns;
    while (query.executeStep()) {
        Column c{query.getColumn(0).getString(), query.getColumn(1).getString(), query.getColumn(2).getInt() == 1,
                 std::nullopt, query.getColumn(4).getInt()};
        // NULL here means no default clause. Reading it as a string regardless would turn a
        // missing default into an empty one, and the comparison would fail.
        if (!query.getColumn(3).isNull())
            c.defaultValue = query.getColumn(3).getString();
        columns.push_back(c);
    }
    return columns;
}

// The file has exactly the current tables, columns, keys and implicit indexes, and nothing else.
void expectCurrentSchema(SQLite::Database &db)
{
    EXPECT_EQ(old_schema::userVersion(db), AppDatabase::schemaVersion);
    // A fatal failure ends this helper but not the test that called it, so the checks after the
    // call still run.
    ASSERT_EQ(old_schema::tableNames(db), currentTableNames());
    for (const auto &[table, columns] : currentTables())
        EXPECT_EQ(columnsOf(db, table), columns) << "table " << table;

    // The indexes SQLite makes itself for PRIMARY KEY and UNIQUE have no SQL text in
    // sqlite_master, so the last condition lets them pass and catches those made with CREATE
    // INDEX.
    SQLite::Statement extras(db, "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') "
                                 "OR (type = 'index' AND sql IS NOT NULL)");
    // The message reads columns of the current row. That works because it is evaluated only when
    // the check fails, which is when a row was found.
    EXPECT_FALSE(extras.executeStep()) << "unexpected " << extras.getColumn(0).getString() << ' '
                                       << extras.getColumn(1).getString();

    // Origin 'u' marks an index that comes from a UNIQUE constraint, which leaves out the one
    // behind the text primary key. The join gives one row per indexed column, so one row and then
    // the end proves a single constraint on a single column; a constraint over two columns would
    // give a second row.
    SQLite::Statement unique(db, "SELECT info.name FROM pragma_index_list('pending_orders') AS list, "
                                 "pragma_index_info(list.name) AS info WHERE list.origin = 'u' AND list.\"unique\" = 1");
    ASSERT_TRUE(unique.executeStep());
    EXPECT_EQ(unique.getColumn(0).getString(), "idempotency_key");
    EXPECT_FALSE(unique.executeStep());
}

std::map<std::string, std::string> settingsOf(SQLite::Database &db)
{
    SQLite::Statement query(db, "SELECT key, value FROM settings");
    std::map<std::string, std::string> settings;
    while (query.executeStep())
        settings[query.getColumn(0).getString()] = query.getColumn(1).getString();
    return settings;
}

// An identifier cannot be bound as a parameter, so the name is put into the statement in quotes. A
// missing table makes the query throw, so counting also proves that the table is still there.
int rowCount(SQLite::Database &db, const std::string &table)
{
    // Table names come from this test's own list.
    return db.execAndGet("SELECT COUNT(*) FROM \"" + table + "\"").getInt();
}

// The AppDatabase lives just for this call, so it is destroyed before the caller looks at the file
// or opens it again.
void openWithApp(const QString &directory)
{
    AppDatabase database(directory);
    test::await(database.open());
}

// Without OPEN_CREATE a missing file throws. Otherwise SQLite would create an empty one and hide
// that the app had put its file elsewhere or written none.
SQLite::Database inspect(const QString &path)
{
    return SQLite::Database(path.toStdString(), SQLite::OPEN_READWRITE);
}

TEST(AppDatabaseSchema, NewFileHasTheCurrentTablesAndOnlyTheInitialSetting)
{
    TestTempDir dir;
    openWithApp(dir.path());

    SQLite::Database db = inspect(dir.filePath(AppDatabase::fileName()));
    expectCurrentSchema(db);
    EXPECT_EQ(settingsOf(db), (std::map<std::string, std::string>{{"offline_ready", "false"}}));
    for (const std::string &table : currentTableNames()) {
        if (table != "settings") {
            EXPECT_EQ(rowCount(db, table), 0) << table;
        }
    }
}

// Compares the whole file byte by byte, so even a rewrite with equal content, such as setting the
// version again, would probably show up. The extra row makes the file differ from a fresh one, so
// that recreating it cannot pass unnoticed.
TEST(AppDatabaseSchema, CurrentFileIsOpenedWithoutChanges)
{
    TestTempDir dir;
    openWithApp(dir.path());
    const QString path = dir.filePath(AppDatabase::fileName());
    {
        SQLite::Database db = inspect(path);
        db.exec("INSERT INTO settings VALUES ('catalog_last_sync_at', 'cursor-1')");
    }
    const QByteArray before = old_schema::readBytes(path);

    openWithApp(dir.path());

    EXPECT_EQ(old_schema::readBytes(path), before);
}

// The parameter is the schema version at which the old file is written.
class AppDatabaseUpgrade : public ::testing::TestWithParam<int>
{
};

TEST_P(AppDatabaseUpgrade, GainsTheMissingTablesAndKeepsEveryRow)
{
    const int version = GetParam();
    TestTempDir dir;
    const QString path = dir.filePath(AppDatabase::fileName());
    old_schema::writeFile(path, version);
    const std::vector<std::string> before = old_schema::tablesOfVersion(version);
    std::map<std::string, int> rowsBefore;
    {
        SQLite::Database db = inspect(path);
        // Checks the prepared file itself first, because the row counts and the list of gained
        // tables are both worked out from this list. It also ties the list to the sorted names
        // that set_difference needs.
        ASSERT_EQ(old_schema::tableNames(db), before) << "fixture for version " << version;
        for (const std::string &table : before)
            rowsBefore[table] = rowCount(db, table);
    }

    openWithApp(dir.path());

    SQLite::Database db = inspect(path);
    expectCurrentSchema(db);

    const std::vector<std::string> current = currentTableNames();
    std::vector<std::string> gained;
    // Yields the current tables that the old file lacked. A file of version 9 already has
    // on_hold_orders, so it gains one table fewer than a file of version 8.
    std::set_difference(current.begin(), current.end(), before.begin(), before.end(), std::back_inserter(gained));
    for (const std::string &table : gained)
        EXPECT_EQ(rowCount(db, table), 0) << table;
    if (version == 8) {
        EXPECT_EQ(gained, (std::vector<std::string>{"offline_profiles", "on_hold_orders", "order_prints"}));
    }
    if (version == 9) {
        EXPECT_EQ(gained, (std::vector<std::string>{"offline_profiles", "order_prints"}));
    }

    // The sync cursor goes whenever a step changed the catalog tables (every version below 7).
    std::map<std::string, std::string> expectedSettings{{"offline_ready", "false"},
                                                        {"catalog_tax_pricing_mode", "inclusive"}};
    if (version >= 7)
        expectedSettings["catalog_last_sync_at"] = "2024-01-02T03:04:05Z";
    EXPECT_EQ(settingsOf(db), expectedSettings);
    // The settings table is left out because removing the sync cursor changes its row count below
    // version 7; its content was compared in full above.
    for (const auto &[table, rows] : rowsBefore) {
        if (table != "settings") {
            EXPECT_EQ(rowCount(db, table), rows) << table;
        }
    }

    if (version >= 5) {
        // A queued order keeps its row; who placed it is unknown for orders queued before.
        SQLite::Statement queued(db, "SELECT id, attempts, last_error, placed_by FROM pending_orders");
        ASSERT_TRUE(queued.executeStep());
        EXPECT_EQ(queued.getColumn(0).getString(), "p1");
        // The stored count is 2 while the column's default is 0, so a row rebuilt without its old
        // values would be noticed.
        EXPECT_EQ(queued.getColumn(1).getInt(), 2);
        EXPECT_EQ(queued.getColumn(2).getString(), "offline");
        EXPECT_TRUE(queued.getColumn(3).isNull());
    }

    if (version >= 2) {
        // Old rows keep their values; the added columns read their defaults.
        SQLite::Statement products(db, "SELECT id, name_en, price, default_price, tax_rate_percentage, has_variants "
                                       "FROM products ORDER BY id");
        ASSERT_TRUE(products.executeStep());
        EXPECT_EQ(products.getColumn(0).getInt(), 7);
        EXPECT_EQ(products.getColumn(1).getString(), "Coffee");
        EXPECT_DOUBLE_EQ(products.getColumn(2).getDouble(), 2.5);
        EXPECT_TRUE(products.getColumn(3).isNull());
        // The old files store a rate of 16 from version 6 on. A file of version 5 gets the column
        // during the upgrade and reads 0; likewise has_variants reads 0 from version 6 and 1 from
        // version 7.
        EXPECT_DOUBLE_EQ(products.getColumn(4).getDouble(), version >= 6 ? 16.0 : 0.0);
        EXPECT_EQ(products.getColumn(5).getInt(), version >= 7 ? 1 : 0);
        ASSERT_TRUE(products.executeStep());
        EXPECT_EQ(products.getColumn(0).getInt(), 8);
        // This row has a default price, unlike the one before it, so the pair shows that the
        // upgrade keeps both NULL and a real value.
        EXPECT_DOUBLE_EQ(products.getColumn(3).getDouble(), 1.5);
        EXPECT_DOUBLE_EQ(products.getColumn(4).getDouble(), 0.0);
        EXPECT_EQ(products.getColumn(5).getInt(), 0);
    }
}

// Range leaves out its end, so this runs versions 1 to 9. The bound is a plain number and does not
// follow schemaVersion; a further old version has to be added here by hand.
INSTANTIATE_TEST_SUITE_P(FromEachOlderVersion, AppDatabaseUpgrade, ::testing::Range(1, 10),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "Version" + std::to_string(info.param);
                         });

// One file that the app must refuse to open: prepare writes it at the given full path, and
// sqliteMessage is a part of the error text that must reach the caller.
struct FailingMigration
{
    const char *name;
    void (*prepare)(const QString &path);
    const char *sqliteMessage;

    // gtest finds this friend through the argument's type and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const FailingMigration &m, std::ostream *out) { *out << m.name; }
};

// The column is added while the stored version stays at 3, so the upgrade still runs the step that
// adds it. A bare ADD COLUMN would then stop with a duplicate column error.
void versionThreeWithTaxColumnAlready(const QString &path)
{
    old_schema::writeFile(path, 3);
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("ALTER TABLE products ADD COLUMN tax_rate_percentage REAL NOT NULL DEFAULT 0");
}

// The same situation one column later: the file says 6, yet it already has has_variants.
void versionSixWithVariantColumnAlready(const QString &path)
{
    old_schema::writeFile(path, 6);
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("ALTER TABLE products ADD COLUMN has_variants INTEGER NOT NULL DEFAULT 0");
}

// A file of this build, reopened by an older one (which sets the version back to its own and leaves
// the newer columns): the queued order is kept with who placed it.
void currentFileMarkedNine(const QString &path)
{
    // The app takes a directory and picks the file name itself, so this works only if the path
    // ends in AppDatabase::fileName(), as it does in the test below.
    openWithApp(QFileInfo(path).absolutePath());
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("INSERT INTO pending_orders (id, idempotency_key, request_json, created_at, placed_by) "
            "VALUES ('p1', 'p1', '{}', '2024-01-02T03:04:05Z', 'cashier')");
    // Comes last, because opening the file with the app is what first brings it to the current
    // version. From here on the steps after 9 run again over tables and columns that exist.
    db.exec("PRAGMA user_version = 9");
}

// The name serves as the test's suffix and also selects the extra check at the end of the test, so
// renaming a case means changing both places.
struct RepeatedUpgrade
{
    const char *name;
    void (*prepare)(const QString &path);

    friend void PrintTo(const RepeatedUpgrade &m, std::ostream *out) { *out << m.name; }
};

class AppDatabaseRepeatedUpgrade : public ::testing::TestWithParam<RepeatedUpgrade>
{
};

// Every step meets its own change already made: the file opens, current, with every row.
TEST_P(AppDatabaseRepeatedUpgrade, OpensAndKeepsEveryRow)
{
    TestTempDir dir;
    const QString path = dir.filePath(AppDatabase::fileName());
    GetParam().prepare(path);
    std::map<std::string, int> rowsBefore;
    {
        SQLite::Database db = inspect(path);
        for (const std::string &table : old_schema::tableNames(db))
            rowsBefore[table] = rowCount(db, table);
    }

    // The second pass shows that the first left a file that opens again. EXPECT_NO_THROW records a
    // failure and goes on, so the schema is still checked after a failed open.
    for (int open = 1; open <= 2; ++open)
        EXPECT_NO_THROW(openWithApp(dir.path())) << "open " << open;

    SQLite::Database db = inspect(path);
    expectCurrentSchema(db);
    for (const auto &[table, rows] : rowsBefore) {
        if (table != "settings") {
            EXPECT_EQ(rowCount(db, table), rows) << table;
        }
    }
    // The name is turned into a std::string because comparing two char pointers would compare
    // addresses, not text.
    if (std::string(GetParam().name) == "CurrentFileMarkedNine") {
        EXPECT_EQ(db.execAndGet("SELECT placed_by FROM pending_orders WHERE id = 'p1'").getString(), "cashier");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppDatabaseRepeatedUpgrade,
    ::testing::Values(RepeatedUpgrade{"UpgradeFromThree", versionThreeWithTaxColumnAlready},
                      RepeatedUpgrade{"UpgradeFromSix", versionSixWithVariantColumnAlready},
                      RepeatedUpgrade{"CurrentFileMarkedNine", currentFileMarkedNine}),
    [](const ::testing::TestParamInfo<RepeatedUpgrade> &info) { return std::string(info.param.name); });

// Version 0 means "new" to the opener, but this file already has a settings table of its own.
void unversionedWithSettings(const QString &path)
{
    // The file does not exist yet, hence OPEN_CREATE. SQLite starts a new file at user_version 0,
    // and nothing here changes that.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE settings (name TEXT, value TEXT)");
    db.exec("INSERT INTO settings VALUES ('theme', 'dark')");
}

class AppDatabaseFailedMigration : public ::testing::TestWithParam<FailingMigration>
{
};

TEST_P(AppDatabaseFailedMigration, LeavesTheFileAsItWasAndFailsEveryRequest)
{
    TestTempDir dir;
    const QString path = dir.filePath(AppDatabase::fileName());
    GetParam().prepare(path);
    std::vector<std::string> tablesBefore;
    int versionBefore = 0;
    {
        SQLite::Database db = inspect(path);
        tablesBefore = old_schema::tableNames(db);
        versionBefore = old_schema::userVersion(db);
    }
    const QByteArray bytesBefore = old_schema::readBytes(path);

    // One object serves both attempts, and open() is not called: the request itself must report
    // the failure, and the second request must report it again instead of working on a half-opened
    // database.
    AppDatabase database(dir.path());
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            test::await(database.run([](SQLite::Database &) { return 1; }));
            // Reached only if the request succeeded. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "attempt " << attempt << " opened the file";
        } catch (const SQLite::Exception &error) {
            const std::string message = error.what();
            // The error has to name the file as well as carry SQLite's own text.
            EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
            EXPECT_NE(message.find(GetParam().sqliteMessage), std::string::npos) << message;
        }
        // Tables created before the failing statement are rolled back with everything else.
        EXPECT_EQ(old_schema::readBytes(path), bytesBefore) << "attempt " << attempt;
        // Opened only after the bytes were compared, since SQLite would roll back a leftover
        // journal on first access and could repair the file before it was checked. It closes at
        // the end of the pass, ahead of the next attempt.
        SQLite::Database db = inspect(path);
        EXPECT_EQ(old_schema::userVersion(db), versionBefore);
        EXPECT_EQ(old_schema::tableNames(db), tablesBefore);
    }
    // In SQLite's default journal mode this file disappears when a transaction ends, so finding it
    // would mean that the rollback had not been completed.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppDatabaseFailedMigration,
    ::testing::Values(FailingMigration{"Create", unversionedWithSettings, "table settings already exists"}),
    [](const ::testing::TestParamInfo<FailingMigration> &info) { return std::string(info.param.name); });

TEST(AppDatabaseSchema, NewerFileKeepsItsTablesAndIsMarkedCurrent)
{
    TestTempDir dir;
    const QString path = dir.filePath(AppDatabase::fileName());
    old_schema::writeFile(path, 8);
    std::vector<std::string> tablesBefore;
    {
        SQLite::Database db = inspect(path);
        // A table this build does not know stands for what a newer build might have added.
        db.exec("CREATE TABLE loyalty_cards (id TEXT PRIMARY KEY)");
        db.exec("INSERT INTO loyalty_cards VALUES ('card-1')");
        // One above the current version, whatever that is, so the test needs no change when
        // schemaVersion goes up.
        db.exec("PRAGMA user_version = " + std::to_string(AppDatabase::schemaVersion + 1));
        tablesBefore = old_schema::tableNames(db);
    }

    openWithApp(dir.path());

    SQLite::Database db = inspect(path);
    EXPECT_EQ(old_schema::userVersion(db), AppDatabase::schemaVersion);
    // The tables are still those of version 8 plus loyalty_cards, so expectCurrentSchema() would
    // not hold here; the upgrade steps do not run for a file with a higher version.
    EXPECT_EQ(old_schema::tableNames(db), tablesBefore); // nothing created, nothing dropped
    EXPECT_EQ(rowCount(db, "loyalty_cards"), 1);
    // Files from version 7 on keep their sync cursor, and lowering the version mark must not
    // remove it either.
    EXPECT_EQ(settingsOf(db).count("catalog_last_sync_at"), 1u);
}

} // namespace
