/*
 * Declares the sign-in repository, which pairs a shared remote source with the provider that holds
 * the bearer token.
 */
#pragma once

#include "data/datasources/auth_remote_data_source.h"
#include "domain/repositories/auth_repository.h"

#include <memory>

class ApiClientProvider;

class AuthRepositoryImpl : public AuthRepository
{
public:
    AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote, ApiClientProvider &provider)
        : m_remote(std::move(remote)), m_provider(provider)
    {
    }

    QCoro::Task<LoginEntity> login(QString companyCode, QString password, QString username) override;
    QCoro::Task<> logout() override;
    QCoro::Task<QStringList> getPermissions() override;
    QCoro::Task<QList<AuthBranchEntity>> getActiveBranches(QString accessToken) override;
    QCoro::Task<> registerDevice(QString accessToken, int branchId, QString deviceName) override;

private:
    std::shared_ptr<AuthRemoteDataSource> m_remote;
    /* Held by reference, not owned: the provider must outlive this object and its unfinished
       tasks, since login and logout use it after their await. */
    ApiClientProvider &m_provider;
};
