#pragma once

#include "core/session/sale_activity.h"

#include "../order/menu_cubit_fixture.h"

#include "app/service_registry.h"
#include "core/app_shell/no_internet_handler.h"
#include "core/config/app_settings.h"
#include "core/localization/locale_cubit.h"
#include "data/datasources/api_auth_remote_data_source.h"
#include "data/datasources/api_call_center_remote_data_source.h"
#include "data/datasources/api_discounts_remote_data_source.h"
#include "data/datasources/api_payment_methods_remote_data_source.h"
#include "data/datasources/api_printers_remote_data_source.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/call_center_orders_repository_impl.h"
#include "data/repositories/discounts_repository_impl.h"
#include "data/repositories/local_settings_repository_impl.h"
#include "data/repositories/payment_methods_repository_impl.h"
#include "data/repositories/printers_repository_impl.h"

#include "presentation/home/home_panels.h"

#include <QByteArray>

class HomeScreen;

namespace test {

// The order screens over real stores on a temp SQLite file and the scripted loopback backend: the
// registry holds what the home screen reads, with the catalog of menuCatalogJson() already synced, and
// the home screen is built the way the application builds it.
struct HomeFixture
{
    HomeFixture();

    // Scripts one accepted order on the backend.
    void acceptOrders(int orderId = 7);
    static QByteArray acceptedOrder(int orderId);
    static const QByteArray bulkPath;

    MenuCubitFixture base;
    PaymentMethodsRepositoryImpl paymentMethods{
        std::make_shared<ApiPaymentMethodsRemoteDataSource>(base.env.provider->paymentMethodsApi())};
    PrintersRepositoryImpl printers{std::make_shared<ApiPrintersRemoteDataSource>(base.env.provider->printersApi())};
    LocalSettingsRepositoryImpl localSettings{base.settings};
    DiscountsRepositoryImpl discounts{std::make_shared<ApiDiscountsRemoteDataSource>(base.env.provider->discountsApi())};
    AuthRepositoryImpl auth{std::make_shared<ApiAuthRemoteDataSource>(base.env.provider->authApi()), *base.env.provider};
    CallCenterOrdersRepositoryImpl callCenter{
        std::make_shared<ApiCallCenterRemoteDataSource>(base.env.provider->callCenterApi()),
        std::make_shared<SqliteOrderInvoicesLocalDataSource>(base.database)};
    AppSettings settings;
    LocaleCubit locale;
    NoInternetHandler noInternet{[]() -> QCoro::Task<bool> { co_return true; }};
    SaleActivity activity;
    ServiceRegistry registry;
    HomePanels panels;

    // A new home screen over the registry, as the home route builds it (the caller owns it).
    HomeScreen *buildHome();
};

} // namespace test
