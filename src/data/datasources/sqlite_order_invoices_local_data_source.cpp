/*
 * Saves the e-invoice data of an order in SQLite and finds it again by order id. Calls with
 * nothing to do are answered by small ready-made coroutines without touching the database. The
 * others give the database a lambda that holds its own copies of the values.
 */
#include "data/datasources/sqlite_order_invoices_local_data_source.h"

#include "data/core/database/app_database.h"

#include <QDateTime>

#include <SQLiteCpp/Statement.h>

// Both calls hand back the database task directly rather than awaiting it: GCC 12 destroys a
// lambda temporary inside a co_await expression twice.
namespace {

// Wraps a value that is already known in a task, because find returns tasks without being a
// coroutine itself.
template<typename T>
QCoro::Task<T> ready(T value)
{
    co_return value;
}

// The counterpart of ready for calls without a result; the co_return is what makes it a coroutine.
QCoro::Task<> done()
{
    co_return;
}

} // namespace

QCoro::Task<> SqliteOrderInvoicesLocalDataSource::save(std::optional<EInvoiceEntity> eInvoice, QString orderId)
{
    // A missing invoice writes nothing, so an earlier row of the order stays as it is.
    if (orderId.isEmpty() || !eInvoice)
        return done();
    const QString updatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const EInvoiceEntity invoice = *eInvoice;
    return m_database.run([invoice, orderId, updatedAt](SQLite::Database &db) {
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO order_invoices "
                                     "(order_id, qr_code, status, simulated, updated_at) VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, orderId.toStdString());
        // Binding an index without a value stores NULL.
        if (invoice.qrCode)
            insert.bind(2, invoice.qrCode->toStdString());
        else
            insert.bind(2);
        insert.bind(3, invoice.status.toStdString());
        insert.bind(4, invoice.simulated ? 1 : 0);
        insert.bind(5, updatedAt.toStdString());
        insert.exec();
    });
}

QCoro::Task<std::optional<EInvoiceEntity>> SqliteOrderInvoicesLocalDataSource::find(QString orderId)
{
    // The type is spelled out because T would otherwise be deduced as std::nullopt_t, and the task
    // would not match the return type.
    if (orderId.isEmpty())
        return ready<std::optional<EInvoiceEntity>>(std::nullopt);
    return m_database.run([orderId](SQLite::Database &db) -> std::optional<EInvoiceEntity> {
        SQLite::Statement query(db, "SELECT qr_code, status, simulated FROM order_invoices WHERE order_id = ? LIMIT 1");
        query.bind(1, orderId.toStdString());
        if (!query.executeStep())
            return std::nullopt;
        EInvoiceEntity invoice;
        const SQLite::Column qrCode = query.getColumn(0);
        if (!qrCode.isNull() && !qrCode.getString().empty())
            invoice.qrCode = QString::fromStdString(qrCode.getString());
        const SQLite::Column status = query.getColumn(1);
        invoice.status = status.isNull() ? QString() : QString::fromStdString(status.getString());
        // Only 1 counts as simulated; 0, 2 and NULL, which SQLite reads as 0, all give false.
        invoice.simulated = query.getColumn(2).getInt64() == 1;
        return invoice;
    });
}
