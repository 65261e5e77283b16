/*
 * Sends the sign-in calls to the backend. Each method awaits an m_api call through
 * ApiExceptionMapper::guard, so an ApiException leaves in mapped form, and where an answer is
 * needed requireData opens the envelope before anything is converted. Nothing is stored between
 * calls.
 */
#include "data/datasources/api_auth_remote_data_source.h"

#include "data/core/network/api_exception_mapper.h"
#include "data/models/auth_mapper.h"

QCoro::Task<LoginModel> ApiAuthRemoteDataSource::login(QString companyCode, QString password, QString username)
{
    // The request takes the username before the password, the reverse of this method's parameters.
    // All three are QStrings, so a swap would still compile.
    DesktopLoginRequest request{companyCode, username, password};
    const auto response = co_await ApiExceptionMapper::guard(m_api.desktopLogin(std::move(request)));
    co_return AuthMapper::fromDesktopLoginData(response.requireData());
}

QCoro::Task<> ApiAuthRemoteDataSource::logout()
{
    co_await ApiExceptionMapper::guard(m_api.logout());
}

QCoro::Task<QStringList> ApiAuthRemoteDataSource::getPermissions()
{
    const auto response = co_await ApiExceptionMapper::guard(m_api.getPermissions());
    co_return response.requireData().permissions;
}

QCoro::Task<QList<AuthBranchModel>> ApiAuthRemoteDataSource::getActiveBranches()
{
    const auto response = co_await ApiExceptionMapper::guard(m_api.getActiveBranches());
    QList<AuthBranchModel> branches;
    const auto data = response.requireData();
    for (const AuthBranchData &branch : data.branches)
        branches.append(AuthMapper::fromAuthBranchData(branch));
    co_return branches;
}

QCoro::Task<> ApiAuthRemoteDataSource::registerDevice(int branchId, QString deviceName)
{
    // Outer spaces are cut, so " Till 1 " is sent as "Till 1".
    RegisterDeviceRequest request{deviceName.trimmed(), branchId};
    const auto response = co_await ApiExceptionMapper::guard(m_api.registerDevice(std::move(request)));
    // Registered true together with requiresBranch true still throws, with the envelope's message.
    const RegisterDeviceData data = response.requireData();
    // The backend's requests for more win over "registered".
    if (data.requiresDeviceName || data.requiresBranch || !data.registered)
        throw RemoteApiException(0, response.message);
}
