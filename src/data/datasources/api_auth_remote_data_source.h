#pragma once

#include "data/core/api/auth_api.h"
#include "data/datasources/auth_remote_data_source.h"

// Every operation maps ApiException to NoInternetException or RemoteApiException; an unsuccessful
// envelope, or one without the data it needs, is RemoteApiException with status 0.
class ApiAuthRemoteDataSource : public AuthRemoteDataSource
{
public:
    explicit ApiAuthRemoteDataSource(AuthApi api) : m_api(api) {}

    QCoro::Task<LoginModel> login(QString companyCode, QString password, QString username) override;
    QCoro::Task<> logout() override;
    QCoro::Task<QStringList> getPermissions() override;
    QCoro::Task<QList<AuthBranchModel>> getActiveBranches() override;
    // Succeeds only when the backend says "registered" and asks for nothing more.
    QCoro::Task<> registerDevice(int branchId, QString deviceName) override;

private:
    AuthApi m_api;
};
