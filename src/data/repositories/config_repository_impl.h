/*
 * Declares the configuration repository, which joins a remote source with the update handler.
 */
#pragma once

#include "data/datasources/config_remote_data_source.h"
#include "domain/repositories/config_repository.h"

#include <memory>

class AppUpdateHandler;

class ConfigRepositoryImpl : public ConfigRepository
{
public:
    ConfigRepositoryImpl(std::shared_ptr<ConfigRemoteDataSource> remote, AppUpdateHandler &updates)
        : m_remote(std::move(remote)), m_updates(updates)
    {
    }

    QCoro::Task<ConfigEntity> getSysConfig() override;

private:
    std::shared_ptr<ConfigRemoteDataSource> m_remote;
    /* Not owned; it must outlive any running fetch, which uses it after the await. */
    AppUpdateHandler &m_updates;
};
