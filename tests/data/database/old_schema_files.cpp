/*
 * Builds database files as earlier schema versions left them, with a few known rows, and offers
 * small helpers to inspect such files. writeFile applies the schema steps one after another up to
 * the wanted version, and tablesOfVersion gives the table names that result, so a change to one
 * has to be matched in the other. tableNames returns the real tables in the same order for
 * comparison. The byte helpers work on the raw file, without SQLite.
 */
#include "old_schema_files.h"

#include <QFile>

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <stdexcept>

namespace old_schema {

// The steps add up: version 5 runs the blocks for 2, 3, 4 and 5. The path should have no database
// yet, because CREATE TABLE fails on a table that exists.
void writeFile(const QString &path, int version)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    db.exec("INSERT INTO settings VALUES ('offline_ready', 'false'), "
            "('catalog_last_sync_at', '2024-01-02T03:04:05Z'), ('catalog_tax_pricing_mode', 'inclusive')");
    if (version >= 2) {
        db.exec("CREATE TABLE categories (id INTEGER PRIMARY KEY, parent_id INTEGER, name_ar TEXT NOT NULL, "
                "name_en TEXT NOT NULL, sort_order INTEGER NOT NULL)");
        // The product table before the tax and variant columns arrived.
        db.exec("CREATE TABLE products (id INTEGER PRIMARY KEY, category_id INTEGER NOT NULL, "
                "name_ar TEXT NOT NULL, name_en TEXT NOT NULL, desc_ar TEXT NOT NULL, desc_en TEXT NOT NULL, "
                "sku TEXT, barcode TEXT, price REAL NOT NULL, default_price REAL, image_url TEXT NOT NULL)");
        db.exec("CREATE TABLE favorite_products (product_id INTEGER PRIMARY KEY, sort_order INTEGER NOT NULL)");
        db.exec("INSERT INTO categories VALUES (3, NULL, 'مشروبات', 'Drinks', 1)");
        db.exec("INSERT INTO products VALUES (7, 3, 'قهوة', 'Coffee', '', 'Hot', 'SKU-7', '6291', 2.5, NULL, '')");
        // The counterpart to product 7: no SKU or barcode, but a default price and an image.
        // Between them the rows cover NULL and filled values in these columns.
        db.exec("INSERT INTO products VALUES (8, 3, 'شاي', 'Tea', '', '', NULL, NULL, 1.25, 1.5, 'tea.png')");
        db.exec("INSERT INTO favorite_products VALUES (7, 0)");
    }
    if (version >= 3) {
        db.exec("CREATE TABLE held_orders (id TEXT PRIMARY KEY, name TEXT NOT NULL, held_at TEXT NOT NULL, "
                "lines_json TEXT NOT NULL)");
        // This time has no zone suffix, unlike the 'Z' times in the other tables.
        db.exec("INSERT INTO held_orders VALUES ('h1', 'Table 4', '2024-01-02T10:00:00.000', '[]')");
    }
    if (version >= 4) {
        db.exec("CREATE TABLE product_channel_prices (product_id INTEGER NOT NULL, channel_id INTEGER NOT NULL, "
                "slug TEXT NOT NULL, price REAL, available INTEGER NOT NULL, PRIMARY KEY (product_id, channel_id))");
        db.exec("INSERT INTO product_channel_prices VALUES (7, 2, 'delivery', 3.0, 1)");
    }
    if (version >= 5) {
        db.exec("CREATE TABLE pending_orders (id TEXT PRIMARY KEY, idempotency_key TEXT NOT NULL UNIQUE, "
                "request_json TEXT NOT NULL, created_at TEXT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, "
                "last_error TEXT)");
        db.exec("INSERT INTO pending_orders VALUES ('p1', 'k1', '{}', '2024-01-02T10:00:00Z', 2, 'offline')");
    }
    if (version >= 6) {
        // Added with ALTER TABLE, so rows already present take the default. Product 7 is then set
        // to 16 while product 8 stays at 0, which lets a test tell a kept value from a default
        // one.
        db.exec("ALTER TABLE products ADD COLUMN tax_rate_percentage REAL NOT NULL DEFAULT 0");
        db.exec("UPDATE products SET tax_rate_percentage = 16 WHERE id = 7");
    }
    if (version >= 7) {
        db.exec("ALTER TABLE products ADD COLUMN has_variants INTEGER NOT NULL DEFAULT 0");
        db.exec("UPDATE products SET has_variants = 1 WHERE id = 7");
        db.exec("CREATE TABLE product_variants (id INTEGER PRIMARY KEY, product_id INTEGER NOT NULL, name_ar TEXT, "
                "name_en TEXT, is_default INTEGER NOT NULL, sku TEXT, barcode TEXT, image_url TEXT, "
                "price REAL NOT NULL, sort_order INTEGER NOT NULL)");
        db.exec("CREATE TABLE variant_channel_prices (variant_id INTEGER NOT NULL, channel_id INTEGER NOT NULL, "
                "slug TEXT NOT NULL, price REAL, available INTEGER NOT NULL, PRIMARY KEY (variant_id, channel_id))");
        db.exec("CREATE TABLE variant_toppings (variant_id INTEGER NOT NULL, topping_id INTEGER NOT NULL, "
                "name_ar TEXT NOT NULL, name_en TEXT NOT NULL, price REAL NOT NULL, max_quantity INTEGER NOT NULL, "
                "image_url TEXT, sort_order INTEGER NOT NULL, PRIMARY KEY (variant_id, topping_id))");
        // Variant 70 belongs to product 7, the one just marked as having variants; its channel
        // price and topping below refer back to 70.
        db.exec("INSERT INTO product_variants VALUES (70, 7, NULL, 'Large', 1, NULL, NULL, NULL, 3.0, 0)");
        // A NULL price together with available 0, in contrast to the product's channel row with
        // 3.0 and 1.
        db.exec("INSERT INTO variant_channel_prices VALUES (70, 2, 'delivery', NULL, 0)");
        db.exec("INSERT INTO variant_toppings VALUES (70, 5, 'حليب', 'Milk', 0.5, 2, NULL, 0)");
    }
    if (version >= 8) {
        db.exec("CREATE TABLE order_invoices (order_id TEXT PRIMARY KEY, qr_code TEXT, status TEXT NOT NULL, "
                "simulated INTEGER NOT NULL, updated_at TEXT NOT NULL)");
        db.exec("INSERT INTO order_invoices VALUES ('o1', NULL, 'reported', 0, '2024-01-02T10:00:00Z')");
    }
    // The older held_orders table stays, so a version 9 file has both, each with an 'h1' row but
    // with the time written differently.
    if (version >= 9) {
        db.exec("CREATE TABLE on_hold_orders (id TEXT PRIMARY KEY, name TEXT NOT NULL, held_at TEXT NOT NULL, "
                "lines_json TEXT NOT NULL)");
        db.exec("INSERT INTO on_hold_orders VALUES ('h1', 'Table 4', '2024-01-02T10:00:00Z', '[]')");
    }
    db.exec("PRAGMA user_version = " + std::to_string(version));
}

std::vector<std::string> tablesOfVersion(int version)
{
    std::vector<std::string> tables{"settings"};
    if (version >= 2)
        tables.insert(tables.end(), {"categories", "products", "favorite_products"});
    if (version >= 3)
        tables.push_back("held_orders");
    if (version >= 4)
        tables.push_back("product_channel_prices");
    if (version >= 5)
        tables.push_back("pending_orders");
    // Version 6 has no entry here because it only adds a column to products.
    if (version >= 7)
        tables.insert(tables.end(), {"product_variants", "variant_channel_prices", "variant_toppings"});
    if (version >= 8)
        tables.push_back("order_invoices");
    if (version >= 9)
        tables.push_back("on_hold_orders");
    // Sorted by name to match the ORDER BY in tableNames, so the two lists can be compared
    // directly.
    std::sort(tables.begin(), tables.end());
    return tables;
}

// Throws when the file cannot be opened, so that a missing file is not mistaken for an empty one.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncation removes a longer earlier content. A write that takes fewer bytes than given
    // counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// SQLite reports 0 for a file in which the version was never set.
int userVersion(SQLite::Database &db)
{
    return db.execAndGet("PRAGMA user_version").getInt();
}

std::vector<std::string> tableNames(SQLite::Database &db)
{
    // Leaves out SQLite's internal tables such as sqlite_sequence, which no schema step creates by
    // name.
    SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                "ORDER BY name");
    std::vector<std::string> names;
    while (query.executeStep())
        names.push_back(query.getColumn(0).getString());
    return names;
}

} // namespace old_schema
