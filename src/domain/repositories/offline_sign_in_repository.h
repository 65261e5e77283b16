#pragma once

#include "domain/entities/offline_profile_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The offline profiles of this terminal and the password verifier behind them. Hashing and
// checking run on a worker thread; the caller's thread is never blocked.
class OfflineSignInRepository
{
public:
    virtual ~OfflineSignInRepository() = default;

    // A verifier of `password` (the buffer is overwritten afterwards). Fails when hashing fails.
    virtual QCoro::Task<QString> makeVerifier(QString password) = 0;
    // Whether `password` matches `verifier`; a malformed verifier matches nothing.
    virtual QCoro::Task<bool> verify(QString verifier, QString password) = 0;

    // Replaces the profile of the same company code and user name (case-insensitive), and makes its
    // company code the terminal's company.
    virtual QCoro::Task<> saveProfile(OfflineProfileEntity profile) = 0;
    // Every stored profile of that user name, whatever its company code.
    virtual QCoro::Task<QList<OfflineProfileEntity>> findProfiles(QString username) = 0;
    virtual QCoro::Task<> removeProfile(QString companyCode, QString username) = 0;
    // The company code of the last online sign-in on this terminal.
    virtual QCoro::Task<std::optional<QString>> terminalCompanyCode() = 0;

    // From now on every backend call but the login and the configuration fails as offline, without
    // sending anything; the next online login ends it.
    virtual void beginOfflineSession() = 0;
};
