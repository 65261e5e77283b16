#pragma once

#include <QCoroTask>

class AuthLogoutUi;
class AuthRepository;
class AuthSessionHolder;

// Sign-out from the home screen. It never fails visibly: whatever the backend answers, the bearer
// token and the session are cleared and "/login" opens with no route left below it.
class AuthLogoutHandler
{
public:
    // Both are process-wide services that outlive every sign-out.
    AuthLogoutHandler(AuthRepository &auth, AuthSessionHolder &session) : m_auth(auth), m_session(session) {}

    // Asks first; a declined question changes nothing. Never throws, and does not need this
    // handler to outlive it.
    QCoro::Task<> confirmAndLogout(AuthLogoutUi *ui) const;

private:
    AuthRepository &m_auth;
    AuthSessionHolder &m_session;
};
