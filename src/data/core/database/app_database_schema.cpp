#include "data/core/database/app_database_schema.h"

#include <SQLiteCpp/Statement.h>

#include <string>

namespace {

// Table definitions. Every one but "settings" tolerates an existing table, so overlapping upgrade
// steps are harmless.
constexpr const char *createSettings =
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)";

constexpr const char *createCategories =
    "CREATE TABLE IF NOT EXISTS categories ("
    "id INTEGER PRIMARY KEY, parent_id INTEGER, name_ar TEXT NOT NULL, name_en TEXT NOT NULL, "
    "sort_order INTEGER NOT NULL)";

constexpr const char *createProducts =
    "CREATE TABLE IF NOT EXISTS products ("
    "id INTEGER PRIMARY KEY, category_id INTEGER NOT NULL, name_ar TEXT NOT NULL, name_en TEXT NOT NULL, "
    "desc_ar TEXT NOT NULL, desc_en TEXT NOT NULL, sku TEXT, barcode TEXT, price REAL NOT NULL, "
    "default_price REAL, image_url TEXT NOT NULL, tax_rate_percentage REAL NOT NULL DEFAULT 0, "
    "has_variants INTEGER NOT NULL DEFAULT 0)";

constexpr const char *createFavoriteProducts =
    "CREATE TABLE IF NOT EXISTS favorite_products (product_id INTEGER PRIMARY KEY, sort_order INTEGER NOT NULL)";

constexpr const char *createProductChannelPrices =
    "CREATE TABLE IF NOT EXISTS product_channel_prices ("
    "product_id INTEGER NOT NULL, channel_id INTEGER NOT NULL, slug TEXT NOT NULL, price REAL, "
    "available INTEGER NOT NULL, PRIMARY KEY (product_id, channel_id))";

constexpr const char *createProductVariants =
    "CREATE TABLE IF NOT EXISTS product_variants ("
    "id INTEGER PRIMARY KEY, product_id INTEGER NOT NULL, name_ar TEXT, name_en TEXT, "
    "is_default INTEGER NOT NULL, sku TEXT, barcode TEXT, image_url TEXT, price REAL NOT NULL, "
    "sort_order INTEGER NOT NULL)";

constexpr const char *createVariantChannelPrices =
    "CREATE TABLE IF NOT EXISTS variant_channel_prices ("
    "variant_id INTEGER NOT NULL, channel_id INTEGER NOT NULL, slug TEXT NOT NULL, price REAL, "
    "available INTEGER NOT NULL, PRIMARY KEY (variant_id, channel_id))";

constexpr const char *createVariantToppings =
    "CREATE TABLE IF NOT EXISTS variant_toppings ("
    "variant_id INTEGER NOT NULL, topping_id INTEGER NOT NULL, name_ar TEXT NOT NULL, name_en TEXT NOT NULL, "
    "price REAL NOT NULL, max_quantity INTEGER NOT NULL, image_url TEXT, sort_order INTEGER NOT NULL, "
    "PRIMARY KEY (variant_id, topping_id))";

constexpr const char *createHeldOrders =
    "CREATE TABLE IF NOT EXISTS held_orders ("
    "id TEXT PRIMARY KEY, name TEXT NOT NULL, held_at TEXT NOT NULL, lines_json TEXT NOT NULL)";

constexpr const char *createOnHoldOrders =
    "CREATE TABLE IF NOT EXISTS on_hold_orders ("
    "id TEXT PRIMARY KEY, name TEXT NOT NULL, held_at TEXT NOT NULL, lines_json TEXT NOT NULL)";

constexpr const char *createPendingOrders =
    "CREATE TABLE IF NOT EXISTS pending_orders ("
    "id TEXT PRIMARY KEY, idempotency_key TEXT NOT NULL UNIQUE, request_json TEXT NOT NULL, "
    "created_at TEXT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, last_error TEXT, placed_by TEXT, "
    "state TEXT NOT NULL DEFAULT 'queued', company_code TEXT, branch_id INTEGER, device_id TEXT)";

constexpr const char *createOrderInvoices =
    "CREATE TABLE IF NOT EXISTS order_invoices ("
    "order_id TEXT PRIMARY KEY, qr_code TEXT, status TEXT NOT NULL, simulated INTEGER NOT NULL, "
    "updated_at TEXT NOT NULL)";

// What a placement prints, written with its journal row and kept until it printed: a till that
// stops in between finds it at its next start. "pending": printing belongs to the running process;
// "missed": the process that owed it is gone.
constexpr const char *createOrderPrints =
    "CREATE TABLE IF NOT EXISTS order_prints ("
    "idempotency_key TEXT PRIMARY KEY, print_job TEXT NOT NULL, order_id TEXT, "
    "state TEXT NOT NULL DEFAULT 'pending', created_at TEXT NOT NULL, company_code TEXT, branch_id INTEGER)";

// One row per cashier who signed in online on this terminal. The verifier is a memory-hard hash;
// no password and no token is ever stored.
constexpr const char *createOfflineProfiles =
    "CREATE TABLE IF NOT EXISTS offline_profiles ("
    "company_code TEXT NOT NULL COLLATE NOCASE, username TEXT NOT NULL COLLATE NOCASE, "
    "verifier TEXT NOT NULL, profile_json TEXT NOT NULL, signed_in_at TEXT NOT NULL, "
    "PRIMARY KEY (company_code, username))";

void createCatalogTables(SQLite::Database &db)
{
    db.exec(createCategories);
    db.exec(createProducts);
    db.exec(createFavoriteProducts);
    db.exec(createProductChannelPrices);
    db.exec(createProductVariants);
    db.exec(createVariantChannelPrices);
    db.exec(createVariantToppings);
}

void insertSetting(SQLite::Database &db, const char *key, const char *value)
{
    SQLite::Statement insert(db, "INSERT INTO settings (key, value) VALUES (?, ?)");
    insert.bind(1, key);
    insert.bind(2, value);
    insert.exec();
}

bool hasColumn(SQLite::Database &db, const char *table, const char *column)
{
    SQLite::Statement query(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    query.bind(1, table);
    query.bind(2, column);
    return query.executeStep();
}

// An older build that opened this file set its version back without undoing its changes, so a step
// may meet its own column again.
void addColumnIfMissing(SQLite::Database &db, const char *table, const char *column, const char *definition)
{
    if (!hasColumn(db, table, column))
        db.exec(std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + definition);
}

// Dropping the sync cursor makes the next catalog sync a full one, which refills changed tables.
void forgetCatalogSync(SQLite::Database &db)
{
    SQLite::Statement remove(db, "DELETE FROM settings WHERE key = ?");
    remove.bind(1, "catalog_last_sync_at");
    remove.exec();
}

} // namespace

void AppDatabaseSchema::create(SQLite::Database &db)
{
    db.exec(createSettings);
    insertSetting(db, "offline_ready", "false");
    createCatalogTables(db);
    db.exec(createHeldOrders);
    db.exec(createOnHoldOrders);
    db.exec(createPendingOrders);
    db.exec(createOrderInvoices);
    db.exec(createOfflineProfiles);
    db.exec(createOrderPrints);
}

void AppDatabaseSchema::upgrade(SQLite::Database &db, int fromVersion)
{
    const int v = fromVersion;
    if (v < 2)
        createCatalogTables(db);
    if (v < 3)
        db.exec(createHeldOrders);
    if (v < 4) {
        db.exec(createProductChannelPrices);
        forgetCatalogSync(db);
    }
    if (v < 5)
        db.exec(createPendingOrders);
    if (v < 6) {
        addColumnIfMissing(db, "products", "tax_rate_percentage", "REAL NOT NULL DEFAULT 0");
        forgetCatalogSync(db);
    }
    if (v < 7) {
        addColumnIfMissing(db, "products", "has_variants", "INTEGER NOT NULL DEFAULT 0");
        db.exec(createProductVariants);
        db.exec(createVariantChannelPrices);
        db.exec(createVariantToppings);
        forgetCatalogSync(db);
    }
    if (v < 8)
        db.exec(createOrderInvoices);
    if (v < 9)
        db.exec(createOnHoldOrders);
    if (v < 10) {
        addColumnIfMissing(db, "pending_orders", "placed_by", "TEXT");
        db.exec(createOfflineProfiles);
    }
    if (v < 11)
        addColumnIfMissing(db, "pending_orders", "state", "TEXT NOT NULL DEFAULT 'queued'");
    if (v < 12) {
        // Rows from before stay without an owner: any session sends them, as it did.
        addColumnIfMissing(db, "pending_orders", "company_code", "TEXT");
        addColumnIfMissing(db, "pending_orders", "branch_id", "INTEGER");
        addColumnIfMissing(db, "pending_orders", "device_id", "TEXT");
    }
    if (v < 13)
        db.exec(createOrderPrints);
}
