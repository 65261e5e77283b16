/*
 * Opens the server's SQLite file, brings its tables up to the current schema version, and keeps a
 * small key/value store in it. The constructor does all the set-up in a fixed order: folder, file,
 * connection settings, migration. Any failure on the way leaves as an exception, so an object that
 * exists has an open and migrated connection. The other methods run their statements on that one
 * connection, which db() also hands to callers.
 */
#include "store/database.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>

#include <stdexcept>

namespace vds {

namespace {

// Run in one go on a file at version 0. The statements have no IF NOT EXISTS, so a second run on
// the same file would fail, and a table changed here reaches new files only. Company codes and
// usernames are NOCASE, so "demo" finds "DEMO". An idempotency key is unique within its company,
// not across companies.
const char *const kSchema = R"SQL(
CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE companies(id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE COLLATE NOCASE, name TEXT NOT NULL);
CREATE TABLE branches(id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL, name TEXT NOT NULL,
  is_active INTEGER NOT NULL);
CREATE TABLE users(id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL, username TEXT NOT NULL COLLATE NOCASE,
  name TEXT NOT NULL, email TEXT, role TEXT NOT NULL, branch_id INTEGER, is_active INTEGER NOT NULL,
  password_salt BLOB NOT NULL, password_hash BLOB NOT NULL, UNIQUE(company_id, username));
CREATE TABLE user_permissions(user_id INTEGER NOT NULL, permission TEXT NOT NULL, PRIMARY KEY(user_id, permission));
CREATE TABLE tokens(token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL, expires_at INTEGER NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0);
CREATE TABLE devices(company_id INTEGER NOT NULL, fingerprint TEXT NOT NULL, branch_id INTEGER NOT NULL,
  device_name TEXT NOT NULL, registered_at INTEGER NOT NULL, PRIMARY KEY(company_id, fingerprint));
CREATE TABLE channels(id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL, name TEXT NOT NULL, slug TEXT NOT NULL,
  is_active INTEGER NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
CREATE TABLE payment_methods(id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL, name TEXT NOT NULL,
  sort_order INTEGER NOT NULL, is_active INTEGER NOT NULL);
CREATE TABLE discounts(id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL,
  value REAL NOT NULL, title_en TEXT, title_ar TEXT, description_en TEXT, description_ar TEXT);
CREATE TABLE catalog_categories(id INTEGER PRIMARY KEY, json TEXT NOT NULL, created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL, deleted INTEGER NOT NULL DEFAULT 0);
CREATE INDEX catalog_categories_updated ON catalog_categories(updated_at);
CREATE TABLE catalog_products(id INTEGER PRIMARY KEY, category_id INTEGER NOT NULL, json TEXT NOT NULL,
  created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, deleted INTEGER NOT NULL DEFAULT 0);
CREATE INDEX catalog_products_updated ON catalog_products(updated_at);
CREATE TABLE favorites(branch_id INTEGER NOT NULL, position INTEGER NOT NULL, product_id INTEGER NOT NULL,
  PRIMARY KEY(branch_id, position));
CREATE TABLE orders(id INTEGER PRIMARY KEY AUTOINCREMENT, company_id INTEGER NOT NULL, branch_id INTEGER NOT NULL,
  order_number TEXT NOT NULL, idempotency_key TEXT NOT NULL, channel_id INTEGER NOT NULL,
  payment_method_id INTEGER, payment_method_name TEXT, status TEXT NOT NULL, subtotal REAL NOT NULL,
  discount_amount REAL NOT NULL, tax_amount REAL NOT NULL, total REAL NOT NULL, placed_at INTEGER NOT NULL,
  created_at INTEGER NOT NULL, placed_offline INTEGER NOT NULL, call_center_order_id TEXT,
  einvoice_qr TEXT, einvoice_status TEXT, request_json TEXT NOT NULL,
  refund_status TEXT NOT NULL DEFAULT 'not_refunded', refunded_amount REAL NOT NULL DEFAULT 0,
  refund_count INTEGER NOT NULL DEFAULT 0, UNIQUE(company_id, idempotency_key));
CREATE INDEX orders_branch_placed ON orders(branch_id, placed_at);
CREATE TABLE order_items(id INTEGER PRIMARY KEY AUTOINCREMENT, order_id INTEGER NOT NULL, line_number INTEGER NOT NULL,
  product_id INTEGER NOT NULL, variant_id INTEGER, product_name TEXT NOT NULL, quantity REAL NOT NULL,
  unit_price REAL NOT NULL, total_after_tax REAL NOT NULL, refunded_quantity REAL NOT NULL DEFAULT 0,
  refunded_amount REAL NOT NULL DEFAULT 0);
CREATE INDEX order_items_order ON order_items(order_id);
CREATE TABLE refunds(id INTEGER PRIMARY KEY AUTOINCREMENT, company_id INTEGER NOT NULL, order_id INTEGER NOT NULL,
  idempotency_key TEXT NOT NULL, refund_number TEXT NOT NULL, total REAL NOT NULL, reason TEXT,
  payment_method_id INTEGER, refunded_at TEXT, created_at INTEGER NOT NULL, UNIQUE(company_id, idempotency_key));
CREATE TABLE refund_items(refund_id INTEGER NOT NULL, order_item_id INTEGER NOT NULL, quantity REAL NOT NULL,
  amount REAL NOT NULL, restock INTEGER NOT NULL);
CREATE TABLE call_center_orders(id TEXT PRIMARY KEY, company_id INTEGER NOT NULL, number INTEGER NOT NULL,
  reference TEXT NOT NULL, branch_id INTEGER NOT NULL, previous_branch_id INTEGER, status TEXT NOT NULL,
  version INTEGER NOT NULL, payload TEXT NOT NULL, cancel_reason TEXT, placed_order_id INTEGER,
  updated_at INTEGER NOT NULL);
CREATE INDEX call_center_orders_updated ON call_center_orders(updated_at);
)SQL";

}  // namespace

Database::Database(const QString &dataDir)
{
    // mkpath() also succeeds when the folder is already there. SQLite creates a missing file but
    // not the folders above it.
    if (!QDir().mkpath(dataDir)) {
        throw std::runtime_error("cannot create the data folder " + dataDir.toStdString());
    }
    m_path = QDir(dataDir).filePath(QString::fromLatin1(fileName));
    m_db = std::make_unique<SQLite::Database>(m_path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // WAL mode keeps recent commits in a "-wal" file next to the database until a checkpoint, so
    // the main file alone may lack the newest rows.
    m_db->exec("PRAGMA journal_mode=WAL");
    // In WAL mode this may lose the last commits on a power cut, but does not corrupt the file.
    m_db->exec("PRAGMA synchronous=NORMAL");
    // Holds for this connection only and is ignored inside a transaction, so it has to come before
    // migrate().
    m_db->exec("PRAGMA foreign_keys=ON");
    migrate();
}

void Database::migrate()
{
    // Takes the write lock before the version is read, so two processes starting on the same new
    // file cannot both see version 0. An exception before commit() rolls everything back.
    SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::EXCLUSIVE);
    // A newly created file reports 0.
    const int version = m_db->execAndGet("PRAGMA user_version").getInt();
    // With schemaVersion 1, a file at 2 is refused before anything is written, a file at 1 skips
    // the schema, and a file at 0 gets it.
    if (version > schemaVersion) {
        throw std::runtime_error("the data file was written by a newer server");
    }
    if (version < 1) {
        m_db->exec(kSchema);
    }
    m_db->exec("PRAGMA user_version = " + std::to_string(schemaVersion));
    transaction.commit();
}

// A missing key gives nullopt, which callers can tell from a stored empty string.
std::optional<QString> Database::setting(const QString &key)
{
    SQLite::Statement query(*m_db, "SELECT value FROM settings WHERE key = ?");
    query.bind(1, key.toStdString());
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return QString::fromStdString(query.getColumn(0).getString());
}

void Database::setSetting(const QString &key, const QString &value)
{
    // Inserts a new key or replaces the row of an existing one.
    SQLite::Statement statement(*m_db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?, ?)");
    statement.bind(1, key.toStdString());
    statement.bind(2, value.toStdString());
    statement.exec();
}

std::int64_t Database::latestChangeTime()
{
    // MAX over an empty table is NULL, and the outer MAX skips NULLs: 100, NULL, 250 and 180 give
    // 250. With all four tables empty the result is NULL, which is read as 0. Orders count by
    // created_at because that table has no updated_at.
    return m_db
        ->execAndGet("SELECT MAX(t) FROM ("
                     "SELECT MAX(updated_at) AS t FROM catalog_categories UNION ALL "
                     "SELECT MAX(updated_at) FROM catalog_products UNION ALL "
                     "SELECT MAX(updated_at) FROM call_center_orders UNION ALL "
                     "SELECT MAX(created_at) FROM orders)")
        .getInt64();
}

}  // namespace vds
