#pragma once

#include "domain/entities/offline_profile_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class AppDatabase;

// The table "offline_profiles". Company code and user name match without regard to case.
class SqliteOfflineProfilesLocalDataSource
{
public:
    // `database` must outlive this object.
    explicit SqliteOfflineProfilesLocalDataSource(AppDatabase &database) : m_database(database) {}

    // Replaces the row of the same company code and user name.
    QCoro::Task<> upsert(OfflineProfileEntity profile);
    QCoro::Task<QList<OfflineProfileEntity>> findByUsername(QString username);
    QCoro::Task<> remove(QString companyCode, QString username);

private:
    AppDatabase &m_database;
};
