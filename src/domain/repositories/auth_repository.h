#pragma once

#include "domain/entities/branch_entity.h"
#include "domain/entities/login_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// Sign-in with the backend. Failures: NoInternetException, RemoteApiException, DecodingException.
class AuthRepository
{
public:
    virtual ~AuthRepository() = default;
    // A returned access token that is not empty becomes the bearer token of every later request.
    virtual QCoro::Task<LoginEntity> login(QString companyCode, QString password, QString username) = 0;
    // Clears the bearer token whether the call succeeded or not; a failure is passed on.
    virtual QCoro::Task<> logout() = 0;
    virtual QCoro::Task<QStringList> getPermissions() = 0;
    // A non-empty token is set as the bearer token first.
    virtual QCoro::Task<QList<AuthBranchEntity>> getActiveBranches(QString accessToken) = 0;
    // A non-empty token is set as the bearer token first.
    virtual QCoro::Task<> registerDevice(QString accessToken, int branchId, QString deviceName) = 0;
};
