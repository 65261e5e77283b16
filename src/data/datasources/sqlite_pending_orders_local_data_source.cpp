/*
 * Stores the upload queue in pending_orders and the print records of live sends in order_prints. A
 * live send begins with journal, which writes its rows in one transaction, and ends with
 * settlePlaced or settleRefused, both matched by idempotency key. Queued orders are read by getAll
 * and then marked, moved or deleted by id, or marked by rowid when the id cannot be read.
 * PendingRowValues is the insert shared by upsert and journal, so both store the same columns.
 */
#include "data/datasources/sqlite_pending_orders_local_data_source.h"

#include "core/logging/log_categories.h"
#include "data/core/database/app_database.h"
#include "data/models/pending_order_model.h"

#include <SQLiteCpp/Statement.h>

#include <exception>

// Each call hands back the database task rather than awaiting it: GCC 12 destroys a lambda
// temporary inside a co_await expression twice.

namespace {

// Empty text becomes NULL, so an owner field that was never set and one that is empty look the
// same in the table.
std::optional<std::string> storedText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<std::string>(text.toStdString());
}

void bindOptional(SQLite::Statement &statement, int index, const std::optional<std::string> &text)
{
    if (text)
        statement.bind(index, *text);
    else
        statement.bind(index);
}

// Only an empty optional becomes NULL; a value of 0 is stored as 0.
void bindOptional(SQLite::Statement &statement, int index, std::optional<int> value)
{
    if (value)
        statement.bind(index, *value);
    else
        statement.bind(index);
}

// What an upsert writes, read on the caller's thread.
struct PendingRowValues
{
    PendingOrderModel model;
    std::optional<std::string> placedBy;
    // Only the pointer is copied into the database lambda, so the text from stateText must outlive
    // the task.
    const char *state;
    PendingOrderOwner owner;

    // Copies what the row needs, so the order may be gone by the time write runs on the database
    // thread.
    explicit PendingRowValues(const PendingOrderEntity &order)
        : model(PendingOrderModel::fromEntity(order))
        , placedBy(order.placedBy ? std::optional<std::string>(order.placedBy->toStdString()) : std::nullopt)
        , state(PendingOrderModel::stateText(order.state))
        , owner(order.owner)
    {
    }

    // Has to be const, because the lambdas that call it are not mutable and so hold a const copy.
    void write(SQLite::Database &db) const
    {
        // REPLACE also clears a row holding the same idempotency key under another id.
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO pending_orders "
                                     "(id, idempotency_key, request_json, created_at, attempts, last_error, placed_by, state, "
                                     "company_code, branch_id, device_id) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The first six parameters, id to last_error, are left to bindTo. The numbers from 7 to 11
        // follow the column list above and must change together with it.
        model.bindTo(insert);
        bindOptional(insert, 7, placedBy);
        insert.bind(8, state);
        bindOptional(insert, 9, storedText(owner.companyCode));
        bindOptional(insert, 10, owner.branchId);
        bindOptional(insert, 11, storedText(owner.deviceId));
        insert.exec();
    }
};

} // namespace

QCoro::Task<> SqlitePendingOrdersLocalDataSource::upsert(PendingOrderEntity order)
{
    const PendingRowValues values(order);
    return m_database.run([values](SQLite::Database &db) { values.write(db); });
}

QCoro::Task<> SqlitePendingOrdersLocalDataSource::journal(PendingOrderEntity order, QString printJob)
{
    const PendingRowValues values(order);
    return m_database.transaction([values, printJob](SQLite::Database &db) {
        values.write(db);
        // With nothing to print the queue row stands alone. The early return is not a failure, so
        // the row just written is kept.
        if (printJob.isEmpty())
            return;
        // The order_id starts as NULL and is filled in by settlePlaced. The creation time is that
        // of the queue row, and missedPrints sorts by it.
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO order_prints "
                                     "(idempotency_key, print_job, order_id, state, created_at, company_code, branch_id) "
                                     "VALUES (?, ?, NULL, 'pending', ?, ?, ?)");
        insert.bind(1, values.model.idempotencyKey.toStdString());
        insert.bind(2, printJob.toStdString());
        insert.bind(3, values.model.createdAt.toStdString());
        bindOptional(insert, 4, storedText(values.owner.companyCode));
        bindOptional(insert, 5, values.owner.branchId);
        insert.exec();
    });
}

QCoro::Task<> SqlitePendingOrdersLocalDataSource::settlePlaced(QString idempotencyKey, std::optional<QString> orderId)
{
    return m_database.transaction([idempotencyKey, orderId](SQLite::Database &db) {
        const std::string key = idempotencyKey.toStdString();
        SQLite::Statement remove(db, "DELETE FROM pending_orders WHERE idempotency_key = ?");
        remove.bind(1, key);
        remove.exec();
        // A send that was journalled with an empty print job has no record here, so the update
        // matches no row and changes nothing.
        SQLite::Statement update(db, "UPDATE order_prints SET order_id = ? WHERE idempotency_key = ?");
        // A missing id and an empty one both become NULL, which missedPrints hands back as no
        // order id.
        bindOptional(update, 1, orderId ? storedText(*orderId) : std::nullopt);
        update.bind(2, key);
        update.exec();
    });
}

QCoro::Task<> SqlitePendingOrdersLocalDataSource::settleRefused(QString idempotencyKey)
{
    return m_database.transaction([idempotencyKey](SQLite::Database &db) {
        const std::string key = idempotencyKey.toStdString();
        // Both statements take the key as their only parameter, so one loop serves them, and the
        // transaction removes both rows or neither.
        for (const char *sql : {"DELETE FROM pending_orders WHERE idempotency_key = ?",
                                "DELETE FROM order_prints WHERE idempotency_key = ?"}) {
            SQLite::Statement remove(db, sql);
            remove.bind(1, key);
            remove.exec();
        }
    });
}

QCoro::Task<> SqlitePendingOrdersLocalDataSource::deletePrint(QString idempotencyKey)
{
    // Touches the print record only; a queue row with the same key stays.
    return m_database.run([idempotencyKey](SQLite::Database &db) {
        SQLite::Statement remove(db, "DELETE FROM order_prints WHERE idempotency_key = ?");
        remove.bind(1, idempotencyKey.toStdString());
        remove.exec();
    });
}

QCoro::Task<QList<UnprintedOrderEntity>> SqlitePendingOrdersLocalDataSource::missedPrints()
{
    return m_database.run([](SQLite::Database &db) {
        // The LEFT JOIN keeps a print record whose queue row is already gone, with p.state as
        // NULL. A record that journal has just written is 'pending' and is not listed until its
        // state has become 'missed'.
        SQLite::Statement query(db, "SELECT o.idempotency_key, o.print_job, o.order_id, o.created_at, o.company_code, "
                                    "o.branch_id, p.state FROM order_prints o "
                                    "LEFT JOIN pending_orders p ON p.idempotency_key = o.idempotency_key "
                                    "WHERE o.state = 'missed' ORDER BY o.created_at ASC, o.rowid ASC");
        QList<UnprintedOrderEntity> orders;
        while (query.executeStep()) {
            // Reads a column only when it is stored as text. NULL or another type gives nothing,
            // and each use below picks its own fallback.
            const auto text = [&query](int index) {
                const SQLite::Column column = query.getColumn(index);
                return column.isText() ? std::optional<QString>(QString::fromStdString(column.getString())) : std::nullopt;
            };
            UnprintedOrderEntity order;
            order.idempotencyKey = text(0).value_or(QString());
            order.printJob = text(1).value_or(QString());
            order.orderId = text(2);
            const QDateTime created = QDateTime::fromString(text(3).value_or(QString()), Qt::ISODateWithMs);
            // A missing or malformed time becomes the start of 1970 in UTC, so the record is still
            // listed instead of being dropped.
            order.createdAt = created.isValid() ? created.toUTC() : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
            order.owner.companyCode = text(4).value_or(QString());
            if (query.getColumn(5).isInteger())
                order.owner.branchId = query.getColumn(5).getInt();
            // Still queued (or refused, and so not on the backend either).
            const std::optional<QString> queueState = text(6);
            // No queue row gives false and 'set_aside' gives false, while 'in_flight' or any other
            // text gives true.
            order.waitingUpload = queueState && *queueState != QLatin1String("set_aside");
            orders.append(std::move(order));
        }
        return orders;
    });
}

QCoro::Task<QList<PendingOrderRow>> SqlitePendingOrdersLocalDataSource::getAll()
{
    return m_database.run([](SQLite::Database &db) {
        // Orders queued within one millisecond keep the order they were queued in.
        SQLite::Statement query(db, "SELECT id, idempotency_key, request_json, created_at, attempts, last_error, "
                                    "rowid, placed_by, state, company_code, branch_id, device_id FROM pending_orders "
                                    "ORDER BY created_at ASC, rowid ASC");
        QList<PendingOrderRow> rows;
        while (query.executeStep()) {
            PendingOrderRow row;
            // The rowid and the attempt count are taken before the try block, so a row that fails
            // to read still carries what markRowAttempt needs.
            row.rowId = query.getColumn(6).getInt64();
            const SQLite::Column attempts = query.getColumn(4);
            row.attempts = attempts.isInteger() ? attempts.getInt() : 0;
            try {
                // readRow is given the query itself, so the selected columns must stay as it
                // expects them. Columns 7 to 11 are added below by position.
                row.order = PendingOrderModel::readRow(query);
                const SQLite::Column placedBy = query.getColumn(7);
                if (placedBy.isText())
                    row.order->placedBy = QString::fromStdString(placedBy.getString());
                const SQLite::Column state = query.getColumn(8);
                // A state that is not text is passed on as an empty string, which leaves it to
                // stateFromText to decide what the row counts as.
                row.order->state = PendingOrderModel::stateFromText(
                    state.isText() ? QString::fromStdString(state.getString()) : QString());
                const SQLite::Column company = query.getColumn(9);
                if (company.isText())
                    row.order->owner.companyCode = QString::fromStdString(company.getString());
                const SQLite::Column branch = query.getColumn(10);
                if (branch.isInteger())
                    row.order->owner.branchId = branch.getInt();
                const SQLite::Column device = query.getColumn(11);
                if (device.isText())
                    row.order->owner.deviceId = QString::fromStdString(device.getString());
                // Once the order has been read, its own count replaces the one taken from the
                // column.
                row.attempts = row.order->attempts;
            } catch (const std::exception &error) {
                // The failure stays with this row and the loop goes on, so one unreadable order
                // does not hide those queued after it.
                row.readError = QString::fromUtf8(error.what());
                qCWarning(lcDb).noquote() << "Queued order" << row.rowId << "cannot be read:" << row.readError;
            }
            rows.append(std::move(row));
        }
        return rows;
    });
}

QCoro::Task<> SqlitePendingOrdersLocalDataSource::markAttempt(int attempts, QString id, std::optional<QString> lastError)
{
    return m_database.run([attempts, id, lastError](SQLite::Database &db) {
        SQLite::Statement update(db, "UPDATE pending_orders SET attempts = ?, last_error = ? WHERE id = ?");
        // The count is stored as given, not added to the old one, so the caller passes the new
        // total. A missing lastError clears the stored text, unlike in setState.
        update.bind(1, attempts);
        if (lastError)
            update.bind(2, lastError->toStdString());
        else
            update.bind(2);
        update.bind(3, id.toStdString());
        update.exec();
    });
}

QCoro::Task<> SqlitePendingOrdersLocalDataSource::setState(QString id, PendingOrderState state,
                                                            std::optional<QString> reason)
{
    const char *text = PendingOrderModel::stateText(state);
    return m_database.run([id, text, reason](SQLite::Database &db) {
        // COALESCE takes the first value that is not NULL: with "timeout" stored, no reason leaves
        // "timeout" in place, while the reason "closed" replaces it.
        SQLite::Statement update(db, "UPDATE pending_orders SET state = ?, last_error = COALESCE(?, last_error) WHERE id = ?");
        update.bind(1, text);
        if (reason)
            update.bind(2, reason->toStdString());
        else
            update.bind(2);
        update.bind(3, id.toStdString());
        update.exec();
    });
}

QCoro::Task<> SqlitePendingOrdersLocalDataSource::markRowAttempt(qint64 rowId, int attempts, QString lastError)
{
    return m_database.run([rowId, attempts, lastError](SQLite::Database &db) {
        // Matches the rowId that getAll reports. It should come from a recent read, since
        // replacing a row deletes it and inserts one that can get another rowid.
        SQLite::Statement update(db, "UPDATE pending_orders SET attempts = ?, last_error = ? WHERE rowid = ?");
        update.bind(1, attempts);
        update.bind(2, lastError.toStdString());
        // qint64 and int64_t may be different types of the same size, such as long long and long;
        // the cast picks one bind overload without ambiguity.
        update.bind(3, static_cast<int64_t>(rowId));
        update.exec();
    });
}

QCoro::Task<> SqlitePendingOrdersLocalDataSource::deleteOrder(QString id)
{
    return m_database.run([id](SQLite::Database &db) {
        // Removes the queue row only; a print record with the same idempotency key stays until
        // settleRefused or deletePrint takes it.
        SQLite::Statement remove(db, "DELETE FROM pending_orders WHERE id = ?");
        remove.bind(1, id.toStdString());
        remove.exec();
    });
}

QCoro::Task<int> SqlitePendingOrdersLocalDataSource::count()
{
    return m_database.run([](SQLite::Database &db) {
        // With one row in flight, one set aside and two in other states the answer is 2. A row
        // whose state is NULL is not counted, because NOT IN then yields NULL.
        SQLite::Statement query(db, "SELECT COUNT(*) AS c FROM pending_orders WHERE state NOT IN ('in_flight', 'set_aside')");
        if (!query.executeStep() || query.getColumn(0).isNull())
            return 0;
        return query.getColumn(0).getInt();
    });
}
