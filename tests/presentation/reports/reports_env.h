#pragma once

#include "support/api_test_env.h"

#include "core/no_internet/no_internet_controller.h"
#include "data/core/database/app_database.h"
#include "data/datasources/api_auth_remote_data_source.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/api_payment_methods_remote_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/orders_repository_impl.h"
#include "data/repositories/payment_methods_repository_impl.h"
#include "support/temp_dir.h"

#include <memory>

namespace test {

// The two repositories the reports read, over the client stack and a real SQLite file, against a
// backend: the scripted loopback one (empty base address) or the demo backend.
struct ReportsEnv
{
    explicit ReportsEnv(const QString &baseUrl = {});

    ApiTestEnv api;
    AuthRepositoryImpl auth{std::make_shared<ApiAuthRemoteDataSource>(api.provider->authApi()), *api.provider};
    PaymentMethodsRepositoryImpl paymentMethods{
        std::make_shared<ApiPaymentMethodsRemoteDataSource>(api.provider->paymentMethodsApi())};
    TestTempDir dir;
    AppDatabase database{dir.path()};
    NoInternetController connectivity;
    OrdersRepositoryImpl orders{std::make_shared<ApiOrdersRemoteDataSource>(api.provider->ordersApi()),
                                std::make_shared<SqlitePendingOrdersLocalDataSource>(database),
                                std::make_shared<SqliteOrderInvoicesLocalDataSource>(database), connectivity};
};

// A history answer of the scripted backend: `count` orders numbered from `first`, page `page` of `lastPage`.
QByteArray historyAnswer(int first, int count, int page, int lastPage, int totalOrders = 0,
                         const QString &revenue = QStringLiteral("100.000"));

} // namespace test
