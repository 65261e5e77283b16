/*
 * Fetches the system configuration and has the update handler process it before the caller
 * receives it.
 */
#include "data/repositories/config_repository_impl.h"

#include "data/core/api/app_update_handler.h"

QCoro::Task<ConfigEntity> ConfigRepositoryImpl::getSysConfig()
{
    const ConfigModel model = co_await m_remote->getSysConfig();
    ConfigEntity entity = model.toEntity();
    m_updates.processFromConfig(entity);
    co_return entity;
}
