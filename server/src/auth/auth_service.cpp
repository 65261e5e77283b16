/*
 * Checks sign-ins, issues and verifies access tokens, and works out which branch a user or device
 * belongs to, with the state kept in the database. login() compares a password hash and stores a
 * hash of the new token; authenticate() hashes the presented token in the same way to find that
 * row, and logout() marks it revoked. Expiry is written and checked with the same clock. Device
 * registrations link a fingerprint to a branch, which login() and resolveBranch() read back.
 */
#include "auth/auth_service.h"

#include <SQLiteCpp/Statement.h>

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace vds {

namespace {

// login() recomputes the hash with this count, and no count is read with the stored hash. Changing
// it makes existing password hashes stop matching until they are created again.
constexpr int kPbkdf2Iterations = 20000;

// Draws from the system generator, as these bytes become salts and tokens; bounded(256) gives 0 to
// 255.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    QRandomGenerator *generator = QRandomGenerator::system();
    for (char &byte : bytes) {
        byte = static_cast<char>(generator->bounded(256));
    }
    return bytes;
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    // Differing bits pile up in diff, so one unequal byte anywhere leaves it nonzero: 0x41 against
    // 0x43 adds 0x02.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

}  // namespace

AuthService::AuthService(Database &database, ChangeClock &clock) : m_database(database), m_clock(clock) {}

// Gives 32 bytes. The same password and salt give the same result, which is what lets login()
// compare against the stored value.
QByteArray AuthService::hashPassword(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, kPbkdf2Iterations, 32);
}

QByteArray AuthService::newSalt() { return randomBytes(16); }

// No salt is used, because the hash itself is the lookup key: the same token must give the same 64
// hex characters each time.
QString AuthService::tokenHash(const QByteArray &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
}

std::optional<LoginOutcome> AuthService::login(const QString &companyCode, const QString &username,
                                               const QString &password, const QString &fingerprint)
{
    SQLite::Database &db = m_database.db();
    // A user name is looked up within the company code, and inactive users are left out, so they
    // get the same answer as unknown ones.
    SQLite::Statement query(db,
        "SELECT u.id, u.company_id, u.name, u.username, u.email, u.role, u.branch_id, u.password_salt, "
        "u.password_hash FROM users u JOIN companies c ON c.id = u.company_id "
        "WHERE c.code = ? AND u.username = ? AND u.is_active = 1");
    query.bind(1, companyCode.toStdString());
    query.bind(2, username.toStdString());
    // Hash even for an unknown user so the answer time does not tell which part was wrong.
    QByteArray salt = QByteArray(16, '\0');
    QByteArray stored;
    const bool found = query.executeStep();
    if (found) {
        // Columns count from 0 in the order of the SELECT, while bind positions count from 1;
        // reordering the SELECT means changing these numbers.
        const auto saltColumn = query.getColumn(7);
        salt = QByteArray(static_cast<const char *>(saltColumn.getBlob()), saltColumn.getBytes());
        const auto hashColumn = query.getColumn(8);
        stored = QByteArray(static_cast<const char *>(hashColumn.getBlob()), hashColumn.getBytes());
    }
    const QByteArray computed = hashPassword(password, salt);
    // An unknown user and a wrong password both end here with the same empty result. The row is
    // read further only after this check, since without a row there are no columns.
    if (!found || !sameBytes(computed, stored)) {
        return std::nullopt;
    }
    LoginOutcome outcome;
    outcome.principal.userId = query.getColumn(0).getInt();
    outcome.principal.companyId = query.getColumn(1).getInt();
    outcome.principal.name = QString::fromStdString(query.getColumn(2).getString());
    outcome.principal.username = QString::fromStdString(query.getColumn(3).getString());
    outcome.principal.email = QString::fromStdString(query.getColumn(4).getString());
    outcome.principal.role = QString::fromStdString(query.getColumn(5).getString());
    // The branch is optional for a user; reading a NULL column as an integer would give 0 and look
    // like a real id.
    if (!query.getColumn(6).isNull()) {
        outcome.principal.userBranchId = query.getColumn(6).getInt();
    }

    // The token is 64 hex characters, and the hash is taken over that text, not the 32 raw bytes,
    // because that text is what the client gets as its access token.
    const QByteArray token = randomBytes(32).toHex();
    outcome.accessToken = QString::fromLatin1(token);
    outcome.refreshToken = QString::fromLatin1(randomBytes(32).toHex());
    outcome.expiresAt = m_clock.now() + tokenLifetimeMicros;
    // Only the hash goes into the table, so the usable token cannot be read back from the
    // database.
    SQLite::Statement insert(db, "INSERT INTO tokens(token_hash, user_id, expires_at) VALUES(?, ?, ?)");
    insert.bind(1, tokenHash(token).toStdString());
    insert.bind(2, outcome.principal.userId);
    insert.bind(3, static_cast<std::int64_t>(outcome.expiresAt));
    insert.exec();

    if (const auto branchId = deviceBranch(outcome.principal.companyId, fingerprint)) {
        // The device's branch counts only if it belongs to the user's company and is active.
        // Otherwise the outcome keeps its initial registration flag and branch fields.
        if (const auto known = branch(outcome.principal.companyId, *branchId); known && known->active) {
            outcome.requiresDeviceRegistration = false;
            outcome.branchId = known->id;
            outcome.branchName = known->name;
        }
    }
    return outcome;
}

std::optional<Principal> AuthService::authenticate(const QByteArray &bearerToken)
{
    if (bearerToken.isEmpty()) {
        return std::nullopt;
    }
    // The user row is joined on each call, so deactivating a user or changing the role takes
    // effect for tokens already issued. A token whose expiry equals the current time is already
    // refused.
    SQLite::Statement query(m_database.db(),
        "SELECT u.id, u.company_id, u.name, u.username, u.email, u.role, u.branch_id FROM tokens t "
        "JOIN users u ON u.id = t.user_id WHERE t.token_hash = ? AND t.revoked = 0 AND t.expires_at > ? "
        "AND u.is_active = 1");
    query.bind(1, tokenHash(bearerToken).toStdString());
    query.bind(2, static_cast<std::int64_t>(m_clock.now()));
    if (!query.executeStep()) {
        return std::nullopt;
    }
    Principal principal;
    principal.userId = query.getColumn(0).getInt();
    principal.companyId = query.getColumn(1).getInt();
    principal.name = QString::fromStdString(query.getColumn(2).getString());
    principal.username = QString::fromStdString(query.getColumn(3).getString());
    principal.email = QString::fromStdString(query.getColumn(4).getString());
    principal.role = QString::fromStdString(query.getColumn(5).getString());
    if (!query.getColumn(6).isNull()) {
        principal.userBranchId = query.getColumn(6).getInt();
    }
    return principal;
}

void AuthService::logout(const QByteArray &bearerToken)
{
    // The row is kept and flagged, and authenticate() then skips it. An unknown token matches no
    // row and passes without an error.
    SQLite::Statement update(m_database.db(), "UPDATE tokens SET revoked = 1 WHERE token_hash = ?");
    update.bind(1, tokenHash(bearerToken).toStdString());
    update.exec();
}

QStringList AuthService::permissions(int userId)
{
    QStringList list;
    SQLite::Statement query(m_database.db(),
                            "SELECT permission FROM user_permissions WHERE user_id = ? ORDER BY permission");
    query.bind(1, userId);
    while (query.executeStep()) {
        list << QString::fromStdString(query.getColumn(0).getString());
    }
    return list;
}

// Inactive branches are included with active set to false, so callers that need an open branch
// must check the flag. The order by id decides which one resolveBranch() meets first.
std::vector<Branch> AuthService::branches(int companyId)
{
    std::vector<Branch> list;
    SQLite::Statement query(m_database.db(), "SELECT id, name, is_active FROM branches WHERE company_id = ? ORDER BY id");
    query.bind(1, companyId);
    while (query.executeStep()) {
        list.push_back({query.getColumn(0).getInt(), QString::fromStdString(query.getColumn(1).getString()),
                        query.getColumn(2).getInt() == 1});
    }
    return list;
}

// Searches only the given company's branches, so the id of another company's branch gives nothing.
std::optional<Branch> AuthService::branch(int companyId, int branchId)
{
    for (const Branch &candidate : branches(companyId)) {
        if (candidate.id == branchId) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<int> AuthService::deviceBranch(int companyId, const QString &fingerprint)
{
    // A client that sends no fingerprint is treated as an unregistered device, without a query.
    if (fingerprint.isEmpty()) {
        return std::nullopt;
    }
    SQLite::Statement query(m_database.db(), "SELECT branch_id FROM devices WHERE company_id = ? AND fingerprint = ?");
    query.bind(1, companyId);
    query.bind(2, fingerprint.toStdString());
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return query.getColumn(0).getInt();
}

void AuthService::registerDevice(int companyId, const QString &fingerprint, const QString &deviceName, int branchId)
{
    // Registering the same fingerprint again in a company updates its row, moving the device to
    // the new branch with a new name and time. The ON CONFLICT clause needs a unique constraint on
    // company_id and fingerprint.
    SQLite::Statement upsert(m_database.db(),
        "INSERT INTO devices(company_id, fingerprint, branch_id, device_name, registered_at) VALUES(?, ?, ?, ?, ?) "
        "ON CONFLICT(company_id, fingerprint) DO UPDATE SET branch_id = excluded.branch_id, "
        "device_name = excluded.device_name, registered_at = excluded.registered_at");
    upsert.bind(1, companyId);
    upsert.bind(2, fingerprint.toStdString());
    upsert.bind(3, branchId);
    upsert.bind(4, deviceName.toStdString());
    upsert.bind(5, static_cast<std::int64_t>(m_clock.now()));
    upsert.exec();
}

// The first match wins: the device's registered branch, then the user's own branch, then the
// company's active branch with the lowest id. With branches 1 (inactive), 2 and 3 (active) and
// neither of the first two set, the answer is 2.
int AuthService::resolveBranch(const Principal &principal, const QString &fingerprint)
{
    if (const auto device = deviceBranch(principal.companyId, fingerprint)) {
        return *device;
    }
    if (principal.userBranchId) {
        return *principal.userBranchId;
    }
    for (const Branch &candidate : branches(principal.companyId)) {
        if (candidate.active) {
            return candidate.id;
        }
    }
    // Zero stands for no branch found, so callers should test for it before using the result as an
    // id.
    return 0;
}

}  // namespace vds
