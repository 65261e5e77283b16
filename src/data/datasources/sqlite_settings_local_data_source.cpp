/*
 * Reads and writes key/value rows of the settings table through AppDatabase::run, which receives
 * each piece of SQL work as a lambda and supplies the connection. Single reads and writes are one
 * statement each, while updateSettings wraps a read, a computed change and the writes in one
 * transaction.
 */
#include "data/datasources/sqlite_settings_local_data_source.h"

#include "data/core/database/app_database.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

SqliteSettingsLocalDataSource::SqliteSettingsLocalDataSource(AppDatabase &database)
    : m_database(database)
{
}

QCoro::Task<std::optional<QString>> SqliteSettingsLocalDataSource::getSetting(QString key)
{
    // The key is captured by copy, so the work does not depend on this call's parameters. A
    // missing row gives nullopt, which a caller can tell from a stored empty text.
    return m_database.run([key](SQLite::Database &db) -> std::optional<QString> {
        SQLite::Statement query(db, "SELECT value FROM settings WHERE key = ? LIMIT 1");
        query.bind(1, key.toStdString());
        if (!query.executeStep())
            return std::nullopt;
        return QString::fromStdString(query.getColumn(0).getString());
    });
}

QCoro::Task<> SqliteSettingsLocalDataSource::setSetting(QString key, QString value)
{
    return m_database.run([key, value](SQLite::Database &db) {
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)");
        insert.bind(1, key.toStdString());
        insert.bind(2, value.toStdString());
        insert.exec();
    });
}

QCoro::Task<> SqliteSettingsLocalDataSource::updateSettings(QStringList keys, SettingsChange change)
{
    return m_database.run([keys, change](SQLite::Database &db) {
        // IMMEDIATE takes the write lock before the first read, so no other connection can change
        // a value between reading it and writing the result.
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        QList<std::optional<QString>> values;
        values.reserve(keys.size());
        for (const QString &key : keys) {
            SQLite::Statement query(db, "SELECT value FROM settings WHERE key = ? LIMIT 1");
            query.bind(1, key.toStdString());
            values.append(query.executeStep() ? std::optional<QString>(QString::fromStdString(query.getColumn(0).getString()))
                                              : std::nullopt);
        }
        // The values stand at the same index as their keys, with nullopt for a missing row. If
        // change or a write throws, the transaction's destructor rolls everything back.
        for (const auto &[key, value] : change(values)) {
            SQLite::Statement insert(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)");
            insert.bind(1, key.toStdString());
            insert.bind(2, value.toStdString());
            insert.exec();
        }
        transaction.commit();
    });
}
