#pragma once

#include "core/network/request_status.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class AuthSessionHolder;
class OfflineSignInRepository;

// Why an offline sign-in was refused.
enum class OfflineSignInRefusal
{
    none,
    validation,       // a field left empty
    wrongCredentials, // no profile for that user here, or the password does not match
    otherCompany,     // the profile belongs to another company code than the terminal's
    expired,          // the online sign-in behind the profile is too old
    locked,           // too many failures in a row: wait
    failure,          // the local store failed
};

struct OfflineSignInState
{
    RequestStatus status = RequestStatus::init;
    OfflineSignInRefusal refusal = OfflineSignInRefusal::none;
    int failuresInARow = 0;
    std::optional<QDateTime> lockedUntil{};
};

// Signs a cashier in on this terminal alone, against the profile their last online sign-in left.
// On success the session is filled from the profile (no token) and every backend call fails as
// offline until the next online sign-in.
class OfflineSignInCubit : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxFailuresInARow = 5;
    static constexpr std::chrono::seconds lockout{30};

    using Clock = std::function<QDateTime()>;

    // `repository` and `session` must outlive every call still running. `clock` empty: the system
    // clock (UTC).
    OfflineSignInCubit(OfflineSignInRepository &repository, AuthSessionHolder &session, int maxAgeDays,
                       Clock clock = {}, QObject *parent = nullptr);

    const OfflineSignInState &state() const { return m_state; }
    int maxAgeDays() const { return m_maxAgeDays; }
    // Seconds left before the next try is checked; 0 when not waiting.
    int secondsLocked() const;

    // Never throws; a result that arrives after the cubit is gone is dropped.
    QCoro::Task<> signIn(QString username, QString password);

signals:
    void stateChanged(const OfflineSignInState &state);

private:
    void setState(const OfflineSignInState &state);
    // Every refusal of a typed user (`user`, may be empty) leaves an audit line; validation does not.
    void refuse(OfflineSignInRefusal refusal, bool countsAsFailure, const QString &user = {});
    QDateTime now() const;

    OfflineSignInRepository &m_repository;
    AuthSessionHolder &m_session;
    int m_maxAgeDays;
    Clock m_clock;
    OfflineSignInState m_state;
};
