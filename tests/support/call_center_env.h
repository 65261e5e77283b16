#pragma once

#include "support/api_test_env.h"
#include "support/temp_dir.h"

#include "core/session/auth_session_holder.h"
#include "data/core/database/app_database.h"
#include "data/datasources/api_auth_remote_data_source.h"
#include "data/datasources/api_call_center_remote_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/call_center_orders_repository_impl.h"

#include <QCryptographicHash>
#include <QUuid>

namespace test {

// The call-center stack of one terminal over a backend (the fixture backend when `baseUrl` is
// empty), with the invoice store in a database file of its own.
struct CallCenterEnv
{
    explicit CallCenterEnv(const QString &baseUrl = {}) : api(ApiClientProvider::defaultTransferTimeout, true, baseUrl)
    {
        api.context.setFingerprint(QString::fromLatin1(
            QCryptographicHash::hash(QUuid::createUuid().toByteArray(), QCryptographicHash::Sha256).toHex()));
    }

    // Signs in (the cashier belongs to branch 1) and fills the session with that branch.
    void signIn(const QString &company, const QString &user, const QString &password)
    {
        const LoginEntity login = test::await(auth.login(company, password, user));
        session.setSession(login, BranchSelectionEntity{login.branchId.value_or(1), QStringLiteral("Downtown")});
    }

    int invoiceRows()
    {
        return test::await(database.run([](SQLite::Database &db) {
            return db.execAndGet("SELECT COUNT(*) FROM order_invoices").getInt();
        }));
    }

    ApiTestEnv api;
    AuthRepositoryImpl auth{std::make_shared<ApiAuthRemoteDataSource>(api.provider->authApi()), *api.provider};
    AuthSessionHolder session;
    TestTempDir databaseDir;
    AppDatabase database{databaseDir.path()};
    std::shared_ptr<SqliteOrderInvoicesLocalDataSource> invoices =
        std::make_shared<SqliteOrderInvoicesLocalDataSource>(database);
    std::shared_ptr<ApiCallCenterRemoteDataSource> remote =
        std::make_shared<ApiCallCenterRemoteDataSource>(api.provider->callCenterApi());
    CallCenterOrdersRepositoryImpl repository{remote, invoices};
};

} // namespace test
