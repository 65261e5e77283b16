/*
 * Keeps the state of the configuration request and announces each replacement through a single
 * signal. getConfig reports loading, awaits the repository and maps the outcome to a status, while
 * continueInOfflineMode goes straight to success with a configuration built locally. Both replace
 * the state through setState, so listeners see every step in order.
 */
#include "presentation/splash/config_cubit.h"

#include "core/config/app_version.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/network/network_error_handler.h"
#include "core/network/no_internet_exception.h"
#include "core/network/remote_api_exception.h"
#include "domain/repositories/config_repository.h"

#include <QPointer>

#include <exception>
#include <optional>

ConfigCubit::ConfigCubit(ConfigRepository &repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
{
}

ConfigEntity ConfigCubit::offlineConfig()
{
    ConfigEntity config;
    config.forceUpdate = false;
    config.updateAvailable = false;
    config.latestVersion = AppVersion::current();
    config.currentVersion = AppVersion::current();
    return config;
}

void ConfigCubit::setState(const ConfigState &state)
{
    m_state = state;
    emit stateChanged(m_state);
}

QCoro::Task<> ConfigCubit::getConfig()
{
    // The cubit may be deleted while the request is pending. This pointer lives in the coroutine's
    // own frame, so it can still be asked after resuming.
    const QPointer<ConfigCubit> guard(this);
    setState(m_state.copyWith(RequestStatus::loading, {.isOfflineMode = false, .clearErrorMessage = true}));

    ConfigRepository &repository = m_repository;
    std::optional<ConfigEntity> config;
    // The exception is kept rather than handled in the catch block, so the guard is checked once
    // before any member is touched, however the request ended.
    std::exception_ptr failure;
    try {
        config = co_await repository.getSysConfig();
    } catch (...) {
        failure = std::current_exception();
        logFailure(lcApp, "Loading the system configuration", failure);
    }
    if (!guard)
        co_return;
    if (config) {
        setState(m_state.copyWith(RequestStatus::success,
                                  {.config = config, .isOfflineMode = false, .clearErrorMessage = true}));
        co_return;
    }
    // Without a configuration an exception must have been stored, so there is one to rethrow and
    // sort by type. RemoteApiException is the one case that puts a message into the state.
    try {
        std::rethrow_exception(failure);
    } catch (const NoInternetException &) {
        setState(m_state.copyWith(RequestStatus::noInternet, {.clearErrorMessage = true}));
    } catch (const RemoteApiException &error) {
        setState(m_state.copyWith(RequestStatus::failure, {.errorMessage = error.message()}));
    } catch (...) {
        setState(m_state.copyWith(NetworkErrorHandler::statusFromError(failure), {.clearErrorMessage = true}));
    }
}

void ConfigCubit::continueInOfflineMode()
{
    setState(m_state.copyWith(RequestStatus::success, {.config = offlineConfig(), .isOfflineMode = true}));
}
