/*
 * Fills an empty database with one demo company: branches, two users with their permissions,
 * channels, payment methods and discounts. seedDemoCompany() first checks for an existing company,
 * then writes everything in one transaction, calling addUser() for each account. The ids are
 * fixed, and rows refer to each other by them.
 */
#include <cstdint>
#include "store/seed_data.h"

#include "auth/auth_service.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace vds {

namespace {

// Inserts the user and then one row per permission. It opens no transaction itself and relies on
// the caller's.
void addUser(SQLite::Database &db, int id, const QString &username, const char *name, const char *role,
             std::optional<int> branchId, const QString &password, std::initializer_list<const char *> permissions)
{
    // A new salt for each user, so the two accounts get different hashes although they share a
    // password.
    const QByteArray salt = AuthService::newSalt();
    const QByteArray hash = AuthService::hashPassword(password, salt);
    SQLite::Statement user(db,
        "INSERT INTO users(id, company_id, username, name, email, role, branch_id, is_active, password_salt, "
        "password_hash) VALUES(?, 1, ?, ?, ?, ?, ?, 1, ?, ?)");
    user.bind(1, id);
    user.bind(2, username.toStdString());
    user.bind(3, name);
    user.bind(4, QString(username + QStringLiteral("@demo.invalid")).toStdString());
    user.bind(5, role);
    if (branchId) {
        user.bind(6, *branchId);
    } else {
        // Binding without a value stores NULL: this user has no branch of their own.
        user.bind(6);
    }
    // Raw bytes may contain zeros, so salt and hash are bound as blobs with their length.
    user.bind(7, salt.constData(), static_cast<int>(salt.size()));
    user.bind(8, hash.constData(), static_cast<int>(hash.size()));
    user.exec();
    SQLite::Statement permission(db, "INSERT INTO user_permissions(user_id, permission) VALUES(?, ?)");
    for (const char *text : permissions) {
        permission.bind(1, id);
        permission.bind(2, text);
        permission.exec();
        // A finished statement must be reset before it can be bound and run again.
        permission.reset();
    }
}

}  // namespace

bool seedDemoCompany(Database &database, const DemoSignIn &signIn, std::int64_t now)
{
    SQLite::Database &db = database.db();
    // Any company at all stops the seeding, so a restart leaves existing data as it is.
    if (db.execAndGet("SELECT COUNT(*) FROM companies").getInt() > 0) {
        return false;
    }
    // If an insert throws, the rollback leaves no company behind, so the check above lets the next
    // call start afresh.
    SQLite::Transaction transaction(db);
    SQLite::Statement company(db, "INSERT INTO companies(id, code, name) VALUES(1, ?, 'Vantro Demo Kitchens')");
    company.bind(1, signIn.companyCode.toStdString());
    company.exec();
    // Branch 3 is inactive, which gives the tests a branch that cannot be registered. The cashier
    // below belongs to branch 1.
    db.exec("INSERT INTO branches(id, company_id, name, is_active) VALUES"
            "(1, 1, 'Downtown', 1), (2, 1, 'Airport', 1), (3, 1, 'Harbour (closed)', 0)");
    addUser(db, 1, signIn.managerUser, "Maya Manager", "manager", std::nullopt, signIn.password,
            {"sales.override_price", "sales.discounts.apply_from_list", "sales.discounts.apply_custom",
             "orders.refund", "reports.view"});
    addUser(db, 2, signIn.cashierUser, "Omar Cashier", "cashier", 1, signIn.password,
            {"sales.discounts.apply_from_list"});

    SQLite::Statement channel(db,
        "INSERT INTO channels(id, company_id, name, slug, is_active, created_at, updated_at) VALUES(?, 1, ?, ?, ?, ?, ?)");
    const struct {
        int id;
        const char *name;
        const char *slug;
        int active;
    } channels[] = {{1, "Normal", "normal", 1}, {2, "Delivery App", "delivery-app", 1}, {3, "Takeaway", "takeaway", 1}};
    for (const auto &row : channels) {
        channel.bind(1, row.id);
        channel.bind(2, row.name);
        channel.bind(3, row.slug);
        channel.bind(4, row.active);
        channel.bind(5, static_cast<std::int64_t>(now));
        channel.bind(6, static_cast<std::int64_t>(now));
        channel.exec();
        channel.reset();
    }
    db.exec("INSERT INTO payment_methods(id, company_id, name, sort_order, is_active) VALUES"
            "(1, 1, 'Cash', 1, 1), (2, 1, 'Card', 2, 1), (3, 1, 'Mobile Wallet', 3, 1), (4, 1, 'Voucher', 4, 0)");
    // For a percentage, 10 means 10% off; for a fixed discount, 1.5 is the amount taken off the
    // order.
    db.exec("INSERT INTO discounts(id, company_id, name, type, value, title_en, title_ar, description_en, "
            "description_ar) VALUES"
            "(1, 1, 'Staff', 'percentage', 10, 'Staff discount', 'خصم الموظفين', '10% off for staff', "
            "'خصم 10% للموظفين'),"
            "(2, 1, 'Loyalty', 'percentage', 5, 'Loyalty card', 'بطاقة الولاء', '5% off for members', "
            "'خصم 5% للأعضاء'),"
            "(3, 1, 'Voucher', 'fixed', 1.5, 'Voucher', 'قسيمة', '1.50 off the order', 'خصم 1.50 من الطلب')");
    transaction.commit();
    return true;
}

}  // namespace vds
