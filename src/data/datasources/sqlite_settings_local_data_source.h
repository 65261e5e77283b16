/*
 * Declares the settings store backed by an AppDatabase it refers to but does not own. Callers use
 * updateSettings when new values depend on the stored ones.
 */
#pragma once

#include "data/datasources/settings_local_data_source.h"

class AppDatabase;

class SqliteSettingsLocalDataSource : public SettingsLocalDataSource
{
public:
    // `database` must outlive this object.
    explicit SqliteSettingsLocalDataSource(AppDatabase &database);

    QCoro::Task<std::optional<QString>> getSetting(QString key) override;
    QCoro::Task<> setSetting(QString key, QString value) override;
    QCoro::Task<> updateSettings(QStringList keys, SettingsChange change) override;

private:
    AppDatabase &m_database;
};
