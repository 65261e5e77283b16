#pragma once

#include "data/datasources/settings_local_data_source.h"
#include "data/datasources/sqlite_offline_profiles_local_data_source.h"
#include "domain/repositories/offline_sign_in_repository.h"

#include <functional>
#include <memory>

class OfflineSignInRepositoryImpl : public OfflineSignInRepository
{
public:
    // The settings key holding the company code of the last online sign-in.
    static inline const QString companyCodeKey = QStringLiteral("offline_company_code");

    // `beginOfflineSession` makes the backend client refuse requests (it is given the client's own
    // operation; empty in tests that send nothing).
    OfflineSignInRepositoryImpl(std::shared_ptr<SqliteOfflineProfilesLocalDataSource> profiles,
                                std::shared_ptr<SettingsLocalDataSource> settings,
                                std::function<void()> beginOfflineSession = {});

    QCoro::Task<QString> makeVerifier(QString password) override;
    QCoro::Task<bool> verify(QString verifier, QString password) override;
    QCoro::Task<> saveProfile(OfflineProfileEntity profile) override;
    QCoro::Task<QList<OfflineProfileEntity>> findProfiles(QString username) override;
    QCoro::Task<> removeProfile(QString companyCode, QString username) override;
    QCoro::Task<std::optional<QString>> terminalCompanyCode() override;
    void beginOfflineSession() override;

private:
    std::shared_ptr<SqliteOfflineProfilesLocalDataSource> m_profiles;
    std::shared_ptr<SettingsLocalDataSource> m_settings;
    std::function<void()> m_beginOfflineSession;
};
