/*
 * Checks a user name and password against the profiles stored on this terminal and, on a match,
 * fills the session from the profile. signIn runs the whole attempt and ends it in refuse or in a
 * success state; both publish through setState, which is how listeners learn the outcome. The
 * failure count and the lockout travel inside m_state from one attempt to the next. The repository
 * is awaited, so the cubit may be destroyed halfway; after a wait, members are touched only once
 * the guard has been tested.
 */
#include "presentation/login/offline_sign_in_cubit.h"

#include "core/logging/audit_trail.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/session/auth_session_holder.h"
#include "domain/repositories/offline_sign_in_repository.h"

#include <QPointer>
#include <QSet>

#include <exception>

OfflineSignInCubit::OfflineSignInCubit(OfflineSignInRepository &repository, AuthSessionHolder &session, int maxAgeDays,
                                       Clock clock, QObject *parent)
    : QObject(parent), m_repository(repository), m_session(session), m_maxAgeDays(maxAgeDays), m_clock(std::move(clock))
{
}

QDateTime OfflineSignInCubit::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

int OfflineSignInCubit::secondsLocked() const
{
    if (!m_state.lockedUntil)
        return 0;
    // Rounds up to whole seconds: 1 ms left still gives 1, and 29001 ms gives 30, so 0 means the
    // lock has really ended.
    const qint64 ms = now().msecsTo(*m_state.lockedUntil);
    return ms <= 0 ? 0 : static_cast<int>((ms + 999) / 1000);
}

void OfflineSignInCubit::setState(const OfflineSignInState &state)
{
    // Stored before the signal, so a slot that asks state() or secondsLocked() already gets the
    // new values.
    m_state = state;
    emit stateChanged(m_state);
}

void OfflineSignInCubit::refuse(OfflineSignInRefusal refusal, bool countsAsFailure, const QString &user)
{
    OfflineSignInState next = m_state;
    next.status = RequestStatus::failure;
    next.refusal = refusal;
    const char *why = nullptr;
    switch (refusal) {
    case OfflineSignInRefusal::locked: why = "offline, during a lockout"; break;
    case OfflineSignInRefusal::wrongCredentials: why = "offline, unknown user or wrong password"; break;
    case OfflineSignInRefusal::otherCompany: why = "offline, user of another company"; break;
    case OfflineSignInRefusal::expired: why = "offline, last online sign-in too long ago"; break;
    case OfflineSignInRefusal::failure: why = "offline, the stored profiles could not be read"; break;
    case OfflineSignInRefusal::validation:
    case OfflineSignInRefusal::none: break;
    }
    if (why)
        AuditTrail::recordFor(user, QStringLiteral("sign-in refused"), QString::fromLatin1(why));
    // The fifth counted failure sets the count back to 0 and locks for 30 s, so five new tries
    // follow the wait. The refusal stays what it was; lockedUntil alone tells that a lock began.
    if (countsAsFailure && ++next.failuresInARow >= maxFailuresInARow) {
        next.failuresInARow = 0;
        next.lockedUntil = now().addSecs(lockout.count());
        AuditTrail::recordFor(user, QStringLiteral("sign-in locked out"),
                              QStringLiteral("offline, %1 tries in a row, %2 s").arg(maxFailuresInARow).arg(lockout.count()));
    }
    setState(next);
}

QCoro::Task<> OfflineSignInCubit::signIn(QString username, QString password)
{
    if (m_state.status == RequestStatus::loading)
        co_return;
    const QString user = username.trimmed();
    if (secondsLocked() > 0) {
        refuse(OfflineSignInRefusal::locked, false, user);
        co_return;
    }
    if (user.isEmpty() || password.isEmpty()) {
        refuse(OfflineSignInRefusal::validation, false);
        co_return;
    }

    const QPointer<OfflineSignInCubit> guard(this);
    OfflineSignInState loading = m_state;
    loading.status = RequestStatus::loading;
    loading.refusal = OfflineSignInRefusal::none;
    // The lock has run out by now, since secondsLocked() gave 0 above. failuresInARow is carried
    // over, or the count would never reach the limit.
    loading.lockedUntil.reset();
    setState(loading);

    // Neither the repository nor the session may be reached through `this` after a wait.
    OfflineSignInRepository &repository = m_repository;
    std::optional<OfflineProfileEntity> profile;
    std::optional<QString> terminalCompany;
    bool matches = false;
    try {
        terminalCompany = co_await repository.terminalCompanyCode();
        const QList<OfflineProfileEntity> profiles = co_await repository.findProfiles(user);
        // The terminal's own company first; another one is only there to say why it is refused.
        for (const OfflineProfileEntity &candidate : profiles) {
            const bool ownCompany =
                terminalCompany && candidate.companyCode.compare(*terminalCompany, Qt::CaseInsensitive) == 0;
            // With terminal company A and profiles of B, then A, B is taken first and A replaces
            // it. With profiles of B and C only, B stays and is refused below.
            if (!profile || ownCompany)
                profile = candidate;
            if (ownCompany)
                break;
        }
        if (profile)
            matches = co_await repository.verify(profile->verifier, password);
    } catch (...) {
        logFailure(lcApp, "Offline sign-in", std::current_exception());
        if (guard)
            refuse(OfflineSignInRefusal::failure, false, user);
        co_return;
    }
    if (!guard)
        co_return;
    // Tested before company and age, so those two reasons are given only after a matching
    // password. This is the one refusal that counts towards the lockout.
    if (!profile || !matches) {
        qCWarning(lcApp) << "Offline sign-in refused: unknown user or wrong password";
        refuse(OfflineSignInRefusal::wrongCredentials, true, user);
        co_return;
    }
    if (!terminalCompany || profile->companyCode.compare(*terminalCompany, Qt::CaseInsensitive) != 0) {
        refuse(OfflineSignInRefusal::otherCompany, false, user);
        co_return;
    }
    // With 7 days allowed, an online sign-in on the 1st at 10:00 holds up to and including the 8th
    // at 10:00.
    if (profile->signedInAt.addDays(m_maxAgeDays) < now()) {
        refuse(OfflineSignInRefusal::expired, false, user);
        co_return;
    }

    LoginEntity login;
    login.user.name = profile->displayName;
    login.branchId = profile->branch.id;
    login.branchName = profile->branch.name;
    login.companyCode = profile->companyCode;
    m_session.setSession(login, profile->branch);
    m_session.setPermissions(QSet<QString>(profile->permissions.cbegin(), profile->permissions.cend()));
    m_session.setChannels(profile->channels);
    m_session.setPaymentMethods(profile->paymentMethods);
    m_session.setPrinters(profile->printers);
    m_session.setOfflineSignIn(OfflineSignInEntity{profile->companyCode, profile->username});
    repository.beginOfflineSession();

    AuditTrail::recordFor(user, QStringLiteral("sign-in"), QStringLiteral("offline, company=") + AuditTrail::quoted(profile->companyCode));

    // A fresh state also drops the failure count. It is published last because
    // OfflineUsernameScreen leaves for home on success, and the session must be filled by then.
    OfflineSignInState done;
    done.status = RequestStatus::success;
    setState(done);
}
