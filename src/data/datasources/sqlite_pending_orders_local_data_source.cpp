#include "data/datasources/sqlite_pending_orders_local_data_source.h"

#include "core/logging/log_categories.h"
#include "data/core/database/app_database.h"
#include "data/models/pending_order_model.h"

#include <SQLiteCpp/Statement.h>

#include <exception>

// Each call hands back the database task rather than awaiting it: GCC 12 destroys a lambda
// temporary inside a co_await expression twice.

QCoro::Task<> SqlitePendingOrdersLocalDataSource::upsert(PendingOrderEntity order)
{
    const PendingOrderModel model = PendingOrderModel::fromEntity(order);
    const std::optional<std::string> placedBy =
        order.placedBy ? std::optional<std::string>(order.placedBy->toStdString()) : std::nullopt;
    const char *state = PendingOrderModel::stateText(order.state);
    const PendingOrderOwner owner = order.owner;
    return m_database.run([model, placedBy, state, owner](SQLite::Database &db) {
        // REPLACE also clears a row holding the same idempotency key under another id.
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO pending_orders "
                                     "(id, idempotency_key, request_json, created_at, attempts, last_error, placed_by, state, "
                                     "company_code, branch_id, device_id) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        model.bindTo(insert);
        const auto bindText = [&insert](int index, const std::optional<std::string> &text) {
            if (text)
                insert.bind(index, *text);
            else
                insert.bind(index);
        };
        bindText(7, placedBy);
        insert.bind(8, state);
        const auto textOf = [](const QString &text) {
            return text.isEmpty() ? std::nullopt : std::optional<std::string>(text.toStdString());
        };
        bindText(9, textOf(owner.companyCode));
        if (owner.branchId)
            insert.bind(10, *owner.branchId);
        else
            insert.bind(10);
        bindText(11, textOf(owner.deviceId));
        insert.exec();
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
            row.rowId = query.getColumn(6).getInt64();
            const SQLite::Column attempts = query.getColumn(4);
            row.attempts = attempts.isInteger() ? attempts.getInt() : 0;
            try {
                row.order = PendingOrderModel::readRow(query);
                const SQLite::Column placedBy = query.getColumn(7);
                if (placedBy.isText())
                    row.order->placedBy = QString::fromStdString(placedBy.getString());
                const SQLite::Column state = query.getColumn(8);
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
                row.attempts = row.order->attempts;
            } catch (const std::exception &error) {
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
        SQLite::Statement update(db, "UPDATE pending_orders SET attempts = ?, last_error = ? WHERE rowid = ?");
        update.bind(1, attempts);
        update.bind(2, lastError.toStdString());
        update.bind(3, static_cast<int64_t>(rowId));
        update.exec();
    });
}

QCoro::Task<> SqlitePendingOrdersLocalDataSource::deleteOrder(QString id)
{
    return m_database.run([id](SQLite::Database &db) {
        SQLite::Statement remove(db, "DELETE FROM pending_orders WHERE id = ?");
        remove.bind(1, id.toStdString());
        remove.exec();
    });
}

QCoro::Task<int> SqlitePendingOrdersLocalDataSource::count()
{
    return m_database.run([](SQLite::Database &db) {
        SQLite::Statement query(db, "SELECT COUNT(*) AS c FROM pending_orders WHERE state NOT IN ('in_flight', 'set_aside')");
        if (!query.executeStep() || query.getColumn(0).isNull())
            return 0;
        return query.getColumn(0).getInt();
    });
}
