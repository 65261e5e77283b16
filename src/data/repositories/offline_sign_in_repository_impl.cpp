/*
 * Keeps sign-in profiles and a company code in local stores, and has passwords hashed and verified
 * by background tasks. Saving a profile also records its company code, which terminalCompanyCode()
 * later reads back. Starting the offline session is left to a callback given at construction.
 */
#include "data/repositories/offline_sign_in_repository_impl.h"

#include "data/core/security/password_verifier.h"

OfflineSignInRepositoryImpl::OfflineSignInRepositoryImpl(std::shared_ptr<SqliteOfflineProfilesLocalDataSource> profiles,
                                                         std::shared_ptr<SettingsLocalDataSource> settings,
                                                         std::function<void()> beginOfflineSession)
    : m_profiles(std::move(profiles)), m_settings(std::move(settings)), m_beginOfflineSession(std::move(beginOfflineSession))
{
}

QCoro::Task<QString> OfflineSignInRepositoryImpl::makeVerifier(QString password)
{
    return PasswordVerifier::hashInBackground(std::move(password));
}

QCoro::Task<bool> OfflineSignInRepositoryImpl::verify(QString verifier, QString password)
{
    return PasswordVerifier::verifyInBackground(std::move(verifier), std::move(password));
}

QCoro::Task<> OfflineSignInRepositoryImpl::saveProfile(OfflineProfileEntity profile)
{
    // Keep the stores alive across the waits.
    const auto profiles = m_profiles;
    const auto settings = m_settings;
    // Copied first, because the next line moves the profile away.
    const QString company = profile.companyCode;
    co_await profiles->upsert(std::move(profile));
    // Reached only if the upsert did not throw, so a failed save leaves the former company code in
    // place.
    co_await settings->setSetting(companyCodeKey, company);
}

QCoro::Task<QList<OfflineProfileEntity>> OfflineSignInRepositoryImpl::findProfiles(QString username)
{
    return m_profiles->findByUsername(std::move(username));
}

QCoro::Task<> OfflineSignInRepositoryImpl::removeProfile(QString companyCode, QString username)
{
    return m_profiles->remove(std::move(companyCode), std::move(username));
}

QCoro::Task<std::optional<QString>> OfflineSignInRepositoryImpl::terminalCompanyCode()
{
    return m_settings->getSetting(companyCodeKey);
}

void OfflineSignInRepositoryImpl::beginOfflineSession()
{
    // The callback may be empty, and calling an empty std::function throws.
    if (m_beginOfflineSession)
        m_beginOfflineSession();
}
