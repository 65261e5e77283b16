/*
 * Forwards sign-in work to the remote source and keeps the API client provider's bearer token in
 * step: login sets it, logout clears it, and the branch and device calls can replace it.
 */
#include "data/repositories/auth_repository_impl.h"

#include "data/core/api/api_client_provider.h"

#include <exception>

QCoro::Task<LoginEntity> AuthRepositoryImpl::login(QString companyCode, QString password, QString username)
{
    // Copied before the code is moved into the request; the entity carries this trimmed form,
    // while the request gets the code as typed.
    const QString company = companyCode.trimmed();
    const LoginModel model = co_await m_remote->login(std::move(companyCode), std::move(password), std::move(username));
    LoginEntity entity = model.toEntity();
    entity.companyCode = company;
    if (!entity.accessToken.isEmpty())
        m_provider.setBearerToken(entity.accessToken);
    co_return entity;
}

QCoro::Task<> AuthRepositoryImpl::logout()
{
    // The failure is held back so that the token is cleared even when the server call throws; the
    // caller still receives the exception afterwards.
    std::exception_ptr failure;
    try {
        co_await m_remote->logout();
    } catch (...) {
        failure = std::current_exception();
    }
    m_provider.clearBearerToken();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<QStringList> AuthRepositoryImpl::getPermissions()
{
    co_return co_await m_remote->getPermissions();
}

QCoro::Task<QList<AuthBranchEntity>> AuthRepositoryImpl::getActiveBranches(QString accessToken)
{
    // Set before the request starts; an empty argument leaves the provider's current token in
    // place.
    if (!accessToken.isEmpty())
        m_provider.setBearerToken(accessToken);
    const QList<AuthBranchModel> models = co_await m_remote->getActiveBranches();
    QList<AuthBranchEntity> branches;
    for (const AuthBranchModel &model : models)
        branches.append(model.toEntity());
    co_return branches;
}

QCoro::Task<> AuthRepositoryImpl::registerDevice(QString accessToken, int branchId, QString deviceName)
{
    if (!accessToken.isEmpty())
        m_provider.setBearerToken(accessToken);
    co_await m_remote->registerDevice(branchId, std::move(deviceName));
}
