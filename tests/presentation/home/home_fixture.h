#pragma once

#include "../order/menu_cubit_fixture.h"

#include "core/di/service_registry.h"
#include "data/datasources/api_discounts_remote_data_source.h"
#include "data/datasources/api_payment_methods_remote_data_source.h"
#include "data/datasources/api_printers_remote_data_source.h"
#include "data/repositories/discounts_repository_impl.h"
#include "data/repositories/local_settings_repository_impl.h"
#include "data/repositories/payment_methods_repository_impl.h"
#include "data/repositories/printers_repository_impl.h"

#include <QByteArray>

namespace test {

// The order screens over real stores on a temp SQLite file and the scripted loopback backend: the
// registry holds what the home screen reads, with the catalog of menuCatalogJson() already synced.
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
    ServiceRegistry registry;
};

} // namespace test
