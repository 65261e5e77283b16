#pragma once

#include "presentation/login/login_state.h"

#include <QCoroTask>
#include <QObject>

class AuthRepository;
class OfflineSignInRepository;

// Signs a cashier in with company code, user name and password. A successful result is handed by
// the screen to PostAuthFlowHandler.
class LoginCubit : public QObject
{
    Q_OBJECT
public:
    // `repository` must outlive every call still running (it is a process-wide service).
    // With `offlineProfiles`, a successful login also carries a verifier of the password for the
    // offline profile, and a login refused with 401 or 403 removes that user's profile.
    explicit LoginCubit(AuthRepository &repository, OfflineSignInRepository *offlineProfiles = nullptr,
                        QObject *parent = nullptr);

    const LoginState &state() const { return m_state; }

    // Company code and user name are trimmed, the password is sent as typed. An empty field gives
    // failure with validationErrorMarker and sends nothing. Never throws; a result that arrives
    // after the cubit is gone is dropped.
    QCoro::Task<> login(QString companyCode, QString password, QString username);

signals:
    // Emitted on every replacement, equal or not.
    void stateChanged(const LoginState &state);

private:
    void setState(const LoginState &state);

    AuthRepository &m_repository;
    OfflineSignInRepository *m_offlineProfiles;
    LoginState m_state;
};
