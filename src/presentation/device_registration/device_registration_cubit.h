#pragma once

#include "presentation/device_registration/device_registration_state.h"

#include <QCoroTask>
#include <QObject>

class AuthRepository;

// Binds this terminal (known to the backend by its fingerprint) to the chosen branch under a
// device name. On success the screen hands the state's login result and branch back to
// PostAuthFlowHandler.
class DeviceRegistrationCubit : public QObject
{
    Q_OBJECT
public:
    // `repository` must outlive every call still running (it is a process-wide service).
    DeviceRegistrationCubit(LoginEntity loginResult, AuthRepository &repository, AuthBranchEntity branch,
                            QObject *parent = nullptr);

    const DeviceRegistrationState &state() const { return m_state; }

    // A blank name gives failure with validationErrorMarker and sends nothing. The backend's
    // requests for a name or a branch count as a refusal even when it also says "registered".
    // Never throws; a result that arrives after the cubit is gone is dropped.
    QCoro::Task<> registerDevice(QString deviceName);

signals:
    // Emitted on every replacement, equal or not.
    void stateChanged(const DeviceRegistrationState &state);

private:
    void setState(const DeviceRegistrationState &state);

    AuthRepository &m_repository;
    DeviceRegistrationState m_state;
};
