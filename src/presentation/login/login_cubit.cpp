/*
 * Runs a sign-in attempt as a coroutine and reports every outcome as a new LoginState, so callers
 * watch stateChanged instead of handling exceptions. The path goes from the field check through
 * the auth repository to the optional offline credential, then to the audit entry and the final
 * state. The cubit may be destroyed during any wait, so members are used again only after the
 * guard is checked.
 */
#include "presentation/login/login_cubit.h"

#include "core/logging/audit_trail.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/network/remote_api_exception.h"
#include "domain/repositories/auth_repository.h"
#include "domain/repositories/offline_sign_in_repository.h"
#include "presentation/auth/request_failure.h"
#include "presentation/auth/validation_marker.h"

#include <QPointer>

#include <exception>
#include <optional>

LoginCubit::LoginCubit(AuthRepository &repository, OfflineSignInRepository *offlineProfiles, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
    , m_offlineProfiles(offlineProfiles)
{
}

void LoginCubit::setState(const LoginState &state)
{
    // Stored before the signal, so a slot that calls state() already sees the new value.
    m_state = state;
    emit stateChanged(m_state);
}

QCoro::Task<> LoginCubit::login(QString companyCode, QString password, QString username)
{
    const QString company = companyCode.trimmed();
    const QString user = username.trimmed();
    // A company code of only spaces trims to empty and fails here; a password of only spaces
    // passes, as it is not trimmed.
    if (company.isEmpty() || user.isEmpty() || password.isEmpty()) {
        setState(m_state.copyWith(RequestStatus::failure, {.errorMessage = validationErrorMarker}));
        co_return;
    }

    const QPointer<LoginCubit> guard(this);
    setState(m_state.copyWith(RequestStatus::loading, {.clearErrorMessage = true, .clearLoginResult = true}));

    // Local copies stay usable after a wait even when the cubit, and its members with it, is gone.
    AuthRepository &repository = m_repository;
    OfflineSignInRepository *offlineProfiles = m_offlineProfiles;
    std::optional<LoginEntity> result;
    std::optional<OfflineCredential> credential;
    // Kept for later because C++ forbids co_await inside a catch block, and removing the profile
    // has to wait.
    std::exception_ptr failure;
    try {
        result = co_await repository.login(company, password, user);
    } catch (...) {
        failure = std::current_exception();
        logFailure(lcApp, "Sign-in", failure);
    }
    if (result && offlineProfiles) {
        // Without a verifier the sign-in still goes on; only signing in offline later is lost.
        try {
            const QString verifier = co_await offlineProfiles->makeVerifier(password);
            credential = OfflineCredential{company, user, verifier};
        } catch (...) {
            logFailure(lcApp, "Preparing the offline sign-in", std::current_exception());
        }
    }
    if (!guard)
        co_return;
    if (result) {
        AuditTrail::recordFor(user, QStringLiteral("sign-in"), QStringLiteral("online, company=") + AuditTrail::quoted(company));
        setState(m_state.copyWith(RequestStatus::success,
                                  {.loginResult = result, .offlineCredential = credential, .clearErrorMessage = true}));
        co_return;
    }
    // The backend refused this user: what the terminal kept for them must not let them in offline.
    bool refusedUser = false;
    // Any RemoteApiException counts as an answer, but only 401 and 403 count against the user: a
    // 500 is recorded as "sign-in refused" and leaves the offline profile in place.
    bool answered = false;
    try {
        std::rethrow_exception(failure);
    } catch (const RemoteApiException &error) {
        refusedUser = error.statusCode() == 401 || error.statusCode() == 403;
        answered = true;
    } catch (...) {
    }
    AuditTrail::recordFor(user, answered ? QStringLiteral("sign-in refused") : QStringLiteral("sign-in failed"),
                          QStringLiteral("online, company=") + AuditTrail::quoted(company)
                              + (answered ? QStringLiteral(", by the backend") : QStringLiteral(", no valid answer from the backend")));
    if (refusedUser && offlineProfiles) {
        try {
            co_await offlineProfiles->removeProfile(company, user);
        } catch (...) {
            logFailure(lcApp, "Removing a refused user's offline profile", std::current_exception());
        }
        // Removing the profile was another wait, so the earlier check no longer holds.
        if (!guard)
            co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const RemoteApiException &error) {
        setState(m_state.copyWith(RequestStatus::failure, {.errorMessage = error.message()}));
    } catch (...) {
        // Only failures without a backend answer get here; a lost connection gets its own status
        // so the screen can offer a retry instead of an error text.
        if (isNoInternetFailure(failure))
            setState(m_state.copyWith(RequestStatus::noInternet, {.clearErrorMessage = true}));
        else
            setState(m_state.copyWith(RequestStatus::failure, {.errorMessage = failureText(failure)}));
    }
}
