/*
 * Sends one device registration and reports its course as state changes. A usable name moves the
 * state to loading, then to success, failure or noInternet; a blank one goes straight to failure.
 * The request is awaited, so the object may be destroyed in the meantime, and the code after the
 * await is ordered around that.
 */
#include "presentation/device_registration/device_registration_cubit.h"

#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/network/remote_api_exception.h"
#include "domain/repositories/auth_repository.h"
#include "presentation/auth/request_failure.h"
#include "presentation/auth/validation_marker.h"

#include <QPointer>

#include <exception>

DeviceRegistrationCubit::DeviceRegistrationCubit(LoginEntity loginResult, AuthRepository &repository,
                                                 AuthBranchEntity branch, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
{
    m_state.loginResult = std::move(loginResult);
    m_state.branch = std::move(branch);
}

// The state is stored before the signal goes out, so a slot that calls state() sees the new value.
void DeviceRegistrationCubit::setState(const DeviceRegistrationState &state)
{
    m_state = state;
    emit stateChanged(m_state);
}

QCoro::Task<> DeviceRegistrationCubit::registerDevice(QString deviceName)
{
    const QString name = deviceName.trimmed();
    if (name.isEmpty()) {
        setState(m_state.copyWith(RequestStatus::failure, {.errorMessage = validationErrorMarker}));
        co_return;
    }

    // Turns null when the cubit is destroyed during the request; members must not be touched after
    // the await until it has been checked.
    const QPointer<DeviceRegistrationCubit> guard(this);
    setState(m_state.copyWith(RequestStatus::loading, {.clearErrorMessage = true}));

    AuthRepository &repository = m_repository;
    bool registered = false;
    // Kept for later, so the failure is logged even when the cubit is gone, while the state is
    // changed only after the guard check.
    std::exception_ptr failure;
    try {
        co_await repository.registerDevice(m_state.loginResult.accessToken, m_state.branch.id, name);
        registered = true;
    } catch (...) {
        failure = std::current_exception();
        logFailure(lcApp, "Registering the device", failure);
    }
    if (!guard)
        co_return;
    if (registered) {
        setState(m_state.copyWith(RequestStatus::success, {.clearErrorMessage = true}));
        co_return;
    }
    // Thrown again to sort it by type: a RemoteApiException shows its own message, a lost
    // connection becomes noInternet, and anything else gets a general failure text.
    try {
        std::rethrow_exception(failure);
    } catch (const RemoteApiException &error) {
        setState(m_state.copyWith(RequestStatus::failure, {.errorMessage = error.message()}));
    } catch (...) {
        if (isNoInternetFailure(failure))
            setState(m_state.copyWith(RequestStatus::noInternet));
        else
            setState(m_state.copyWith(RequestStatus::failure, {.errorMessage = failureText(failure)}));
    }
}
