/*
 * Runs raw SQL on a test database and returns the result as plain strings, so that whole tables
 * can be compared in one check. Both SQL helpers hand a lambda to the database's run() and wait
 * for it. The snapshot is a series of such queries, not one transaction, so nothing else may write
 * while it is taken.
 */
#include "catalog_db.h"

#include "support/await.h"

#include <SQLiteCpp/Statement.h>

namespace test {

QStringList rows(AppDatabase &database, std::string sql)
{
    return test::await(database.run([sql](SQLite::Database &db) {
        QStringList result;
        SQLite::Statement query(db, sql);
        while (query.executeStep()) {
            QStringList cells;
            for (int i = 0; i < query.getColumnCount(); ++i) {
                const SQLite::Column column = query.getColumn(i);
                // NULL becomes the word NULL and an empty text an empty cell, so the two stay
                // distinguishable: 1, NULL, '' gives "1|NULL|".
                cells.append(column.isNull() ? QStringLiteral("NULL") : QString::fromStdString(column.getString()));
            }
            result.append(cells.join(u'|'));
        }
        return result;
    }));
}

void exec(AppDatabase &database, std::string sql)
{
    test::await(database.run([sql](SQLite::Database &db) { db.exec(sql); }));
}

QStringList catalogSnapshot(AppDatabase &database)
{
    const char *queries[] = {
        "SELECT * FROM categories ORDER BY id",
        "SELECT * FROM products ORDER BY id",
        "SELECT * FROM favorite_products ORDER BY product_id",
        "SELECT * FROM product_channel_prices ORDER BY product_id, channel_id",
        "SELECT * FROM product_variants ORDER BY id",
        "SELECT * FROM variant_channel_prices ORDER BY variant_id, channel_id",
        "SELECT * FROM variant_toppings ORDER BY variant_id, topping_id",
        "SELECT * FROM settings WHERE key LIKE 'catalog_%' ORDER BY key",
    };
    QStringList snapshot;
    for (const char *query : queries) {
        // The query text separates the tables, so even an empty store gives eight entries.
        snapshot.append(QString::fromUtf8(query));
        snapshot.append(rows(database, query));
    }
    return snapshot;
}

} // namespace test
