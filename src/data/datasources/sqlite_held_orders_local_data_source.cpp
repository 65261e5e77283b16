/*
 * Keeps held orders in two SQLite tables of the same shape, held_orders and on_hold_orders. The
 * public calls differ only in the table they name; readAll, write and remove pick that table's
 * statement and hand the work to the database. HeldOrderModel translates between rows and entities
 * in both directions. The database lambdas carry copies of their values, so they touch nothing of
 * this object while they run.
 */
#include "data/datasources/sqlite_held_orders_local_data_source.h"

#include "data/core/database/app_database.h"
#include "data/models/held_order_model.h"

#include <SQLiteCpp/Statement.h>

// Each call hands back the database task rather than awaiting it: GCC 12 destroys a lambda
// temporary inside a co_await expression twice.

namespace {

// The table name is picked from fixed statements, never spliced in from data.
struct Statements
{
    // Both sets must keep the same column order and the same placeholders, because readAll and
    // write address them by position.
    const char *selectAll;
    const char *insert;
    const char *remove;
};

constexpr Statements savedStatements{
    "SELECT id, name, held_at, lines_json FROM held_orders ORDER BY held_at ASC",
    "INSERT OR REPLACE INTO held_orders (id, name, held_at, lines_json) VALUES (?, ?, ?, ?)",
    "DELETE FROM held_orders WHERE id = ?",
};

constexpr Statements onHoldStatements{
    "SELECT id, name, held_at, lines_json FROM on_hold_orders ORDER BY held_at ASC",
    "INSERT OR REPLACE INTO on_hold_orders (id, name, held_at, lines_json) VALUES (?, ?, ?, ?)",
    "DELETE FROM on_hold_orders WHERE id = ?",
};

// Gives nothing for a column that is not stored as text, so NULLs and numbers reach
// HeldOrderModel::fromRow as absent instead of being turned into strings by SQLite.
std::optional<QString> heldTextColumn(const SQLite::Column &column)
{
    if (!column.isText())
        return std::nullopt;
    return QString::fromStdString(column.getString());
}

} // namespace

QCoro::Task<QList<HeldOrderEntity>> SqliteHeldOrdersLocalDataSource::getAll()
{
    return readAll(Table::saved);
}

QCoro::Task<> SqliteHeldOrdersLocalDataSource::upsert(HeldOrderEntity order)
{
    return write(Table::saved, std::move(order));
}

QCoro::Task<> SqliteHeldOrdersLocalDataSource::deleteOrder(QString id)
{
    return remove(Table::saved, std::move(id));
}

QCoro::Task<QList<HeldOrderEntity>> SqliteHeldOrdersLocalDataSource::getAllOnHold()
{
    return readAll(Table::onHold);
}

QCoro::Task<> SqliteHeldOrdersLocalDataSource::upsertOnHold(HeldOrderEntity order)
{
    return write(Table::onHold, std::move(order));
}

QCoro::Task<> SqliteHeldOrdersLocalDataSource::deleteOnHold(QString id)
{
    return remove(Table::onHold, std::move(id));
}

QCoro::Task<QList<HeldOrderEntity>> SqliteHeldOrdersLocalDataSource::readAll(Table table)
{
    // The lambda captures only this pointer to a string literal, which lives as long as the
    // program and so outlasts this call.
    const char *sql = (table == Table::saved ? savedStatements : onHoldStatements).selectAll;
    return m_database.run([sql](SQLite::Database &db) {
        SQLite::Statement query(db, sql);
        QList<HeldOrderEntity> orders;
        while (query.executeStep()) {
            // getBlob points into SQLite's own memory, which is valid only until the next step, so
            // the QByteArray below takes a copy.
            const SQLite::Column lines = query.getColumn(3);
            // A NULL lines column reads as the text "null", which is no list and so fails the row.
            const QByteArray linesJson = lines.isNull()
                ? QByteArray("null")
                : QByteArray(static_cast<const char *>(lines.getBlob()), lines.getBytes());
            // Columns count from 0 here, while bind in write counts from 1: id is column 0 but
            // parameter 1.
            const HeldOrderModel model = HeldOrderModel::fromRow(heldTextColumn(query.getColumn(0)),
                                                                 heldTextColumn(query.getColumn(1)),
                                                                 heldTextColumn(query.getColumn(2)), linesJson);
            orders.append(model.toEntity());
        }
        return orders;
    });
}

QCoro::Task<> SqliteHeldOrdersLocalDataSource::write(Table table, HeldOrderEntity order)
{
    const char *sql = (table == Table::saved ? savedStatements : onHoldStatements).insert;
    // The model and its texts are made before the task is created, so the order itself need not
    // outlive this call.
    const HeldOrderModel model = HeldOrderModel::fromEntity(order);
    const std::string id = model.id.toStdString();
    const std::string name = model.name.toStdString();
    const std::string heldAt = model.heldAtText().toStdString();
    const QByteArray linesJson = model.linesJson();
    return m_database.run([sql, id, name, heldAt, linesJson](SQLite::Database &db) {
        SQLite::Statement insert(db, sql);
        insert.bind(1, id);
        insert.bind(2, name);
        insert.bind(3, heldAt);
        insert.bind(4, linesJson.toStdString());
        insert.exec();
    });
}

QCoro::Task<> SqliteHeldOrdersLocalDataSource::remove(Table table, QString id)
{
    const char *sql = (table == Table::saved ? savedStatements : onHoldStatements).remove;
    return m_database.run([sql, id](SQLite::Database &db) {
        SQLite::Statement remove(db, sql);
        remove.bind(1, id.toStdString());
        // A DELETE that matches no row still succeeds, so removing an unknown id changes nothing
        // and raises no error.
        remove.exec();
    });
}
