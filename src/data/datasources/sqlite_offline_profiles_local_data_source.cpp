/*
 * Keeps offline sign-in profiles in SQLite, looked up by username and replaced or removed by
 * company code and username. The key, the verifier and the sign-in time have columns of their own,
 * while OfflineProfileModel turns the profile into a JSON column and back. A lookup can return
 * several profiles, since one username may exist under more than one company.
 */
#include "data/datasources/sqlite_offline_profiles_local_data_source.h"

#include "data/core/database/app_database.h"
#include "data/models/offline_profile_model.h"

#include <SQLiteCpp/Statement.h>

// Each call hands back the database task rather than awaiting it: GCC 12 destroys a lambda
// temporary inside a co_await expression twice.

QCoro::Task<> SqliteOfflineProfilesLocalDataSource::upsert(OfflineProfileEntity profile)
{
    // The texts are made before the task is created, so the [=] capture below copies finished
    // strings and does not depend on the profile.
    const std::string json = OfflineProfileModel::toJson(profile).toStdString();
    const std::string signedInAt = OfflineProfileModel::formatTime(profile.signedInAt).toStdString();
    const std::string company = profile.companyCode.toStdString();
    const std::string username = profile.username.toStdString();
    const std::string verifier = profile.verifier.toStdString();
    // The delete and the insert share one transaction: if the insert fails, the old row is still
    // there.
    return m_database.transaction([=](SQLite::Database &db) {
        // The key matches without case, so an old row under another spelling goes first.
        SQLite::Statement remove(db, "DELETE FROM offline_profiles WHERE company_code = ? AND username = ?");
        remove.bind(1, company);
        remove.bind(2, username);
        remove.exec();
        SQLite::Statement insert(db, "INSERT INTO offline_profiles "
                                     "(company_code, username, verifier, profile_json, signed_in_at) "
                                     "VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, company);
        insert.bind(2, username);
        insert.bind(3, verifier);
        insert.bind(4, json);
        insert.bind(5, signedInAt);
        insert.exec();
    });
}

QCoro::Task<QList<OfflineProfileEntity>> SqliteOfflineProfilesLocalDataSource::findByUsername(QString username)
{
    return m_database.run([username](SQLite::Database &db) {
        // The times are compared as stored, so newest first holds only while formatTime writes
        // texts that sort in time order.
        SQLite::Statement query(db, "SELECT company_code, username, verifier, profile_json, signed_in_at "
                                    "FROM offline_profiles WHERE username = ? ORDER BY signed_in_at DESC");
        query.bind(1, username.toStdString());
        QList<OfflineProfileEntity> profiles;
        while (query.executeStep()) {
            OfflineProfileEntity profile;
            profile.companyCode = QString::fromStdString(query.getColumn(0).getString());
            profile.username = QString::fromStdString(query.getColumn(1).getString());
            profile.verifier = QString::fromStdString(query.getColumn(2).getString());
            // readJson fills a profile that already holds its key and verifier. The sign-in time
            // is set afterwards, so the column's value wins over whatever readJson left there.
            OfflineProfileModel::readJson(QByteArray::fromStdString(query.getColumn(3).getString()), profile);
            profile.signedInAt = OfflineProfileModel::parseTime(QString::fromStdString(query.getColumn(4).getString()));
            profiles.append(std::move(profile));
        }
        return profiles;
    });
}

QCoro::Task<> SqliteOfflineProfilesLocalDataSource::remove(QString companyCode, QString username)
{
    return m_database.run([companyCode, username](SQLite::Database &db) {
        SQLite::Statement remove(db, "DELETE FROM offline_profiles WHERE company_code = ? AND username = ?");
        // Matches on the same pair of columns as the delete in upsert; a pair without a row is not
        // an error.
        remove.bind(1, companyCode.toStdString());
        remove.bind(2, username.toStdString());
        remove.exec();
    });
}
