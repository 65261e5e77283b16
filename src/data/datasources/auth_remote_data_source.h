/*
 * Abstract sign-in calls, so callers need not know the backend client. Arguments are taken by
 * value, which keeps them alive while a coroutine is suspended.
 */
#pragma once

#include "data/models/auth_branch_model.h"
#include "data/models/login_model.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

class AuthRemoteDataSource
{
public:
    virtual ~AuthRemoteDataSource() = default;
    /* The password comes before the username. */
    virtual QCoro::Task<LoginModel> login(QString companyCode, QString password, QString username) = 0;
    virtual QCoro::Task<> logout() = 0;
    virtual QCoro::Task<QStringList> getPermissions() = 0;
    virtual QCoro::Task<QList<AuthBranchModel>> getActiveBranches() = 0;
    virtual QCoro::Task<> registerDevice(int branchId, QString deviceName) = 0;
};
