/*
 * Declares the sign-in side of the server: login turns a company code, credentials and a device
 * fingerprint into a LoginOutcome, and authenticate turns a bearer token back into the Principal
 * it belongs to. That Principal, together with the fingerprint, is what resolveBranch needs to
 * settle which branch a request works for.
 */
#pragma once

#include "common/change_clock.h"
#include "common/json.h"
#include "store/database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vds {

struct Principal {
    int userId = 0;
    int companyId = 0;
    QString name;
    QString username;
    QString email;
    QString role;
    // Optional, so that a user without a branch of their own differs from one whose branch id
    // happens to be 0.
    std::optional<int> userBranchId;
};

struct LoginOutcome {
    Principal principal;
    QString accessToken;
    QString refreshToken;
    std::int64_t expiresAt = 0;
    bool requiresDeviceRegistration = true;
    std::optional<int> branchId;
    QString branchName;
};

struct Branch {
    int id = 0;
    QString name;
    bool active = false;
};

// Companies, users, tokens and devices. Passwords and tokens are stored only as hashes.
class AuthService {
public:
    // 12 * 3600 * 1000000 = 43,200,000,000, which does not fit in 32 bits; the LL on the first
    // factor makes the whole product 64-bit.
    static constexpr std::int64_t tokenLifetimeMicros = 12LL * 3600 * 1000000;

    AuthService(Database &database, ChangeClock &clock);

    static QByteArray hashPassword(const QString &password, const QByteArray &salt);
    static QByteArray newSalt();

    std::optional<LoginOutcome> login(const QString &companyCode, const QString &username, const QString &password,
                                      const QString &fingerprint);
    std::optional<Principal> authenticate(const QByteArray &bearerToken);
    void logout(const QByteArray &bearerToken);

    QStringList permissions(int userId);
    std::vector<Branch> branches(int companyId);
    std::optional<Branch> branch(int companyId, int branchId);
    std::optional<int> deviceBranch(int companyId, const QString &fingerprint);
    void registerDevice(int companyId, const QString &fingerprint, const QString &deviceName, int branchId);
    // The branch a request works for: the device's, else the user's, else the company's first active one.
    int resolveBranch(const Principal &principal, const QString &fingerprint);

private:
    static QString tokenHash(const QByteArray &token);

    // Held by reference, so the database and the clock must both outlive the service.
    Database &m_database;
    ChangeClock &m_clock;
};

}  // namespace vds
