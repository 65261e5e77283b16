/*
 * Prepares all that a home screen needs in a test and scripts the backend's answer to posted
 * orders. The constructor syncs and loads the catalog, then fills the registry with the fixture's
 * own objects and makes the home panels from it. buildHome() puts a screen on top of that registry
 * and those panels, so the fixture has to outlive the screens it builds.
 */
#include "home_fixture.h"

#include "app/home_route.h"
#include "domain/repositories/auth_repository.h"
#include "presentation/home/home_screen.h"

#include "domain/repositories/discounts_repository.h"
#include "domain/repositories/held_orders_repository.h"
#include "domain/repositories/local_settings_repository.h"
#include "domain/repositories/menu_repository.h"
#include "domain/repositories/orders_repository.h"
#include "domain/repositories/payment_methods_repository.h"
#include "domain/repositories/printers_repository.h"

namespace test {

const QByteArray HomeFixture::bulkPath = "/api/v1/orders/bulk";

HomeFixture::HomeFixture()
{
    prepareRequestGlobals();
    // Scripted before syncCatalog() posts to it. The sync is awaited to its end before the cubit
    // loads, because the load relies on the synced catalog.
    base.env.backend.on("POST", "/api/v1/sync/catalog",
                        HttpFixtureServer::Response::json(200, ApiTestEnv::envelope(menuCatalogJson())));
    test::await(base.menu.syncCatalog());
    test::await(base.cubit.loadMenuCatalog());
    base.env.backend.on("GET", "/api/v1/printers",
                        HttpFixtureServer::Response::json(200, R"({"success":true,"data":{"printers":[]}})"));

    // The type argument is the key for a lookup, so the repositories are entered under their
    // interfaces and not under their Impl classes.
    registry.addInstance<AuthSessionHolder>(base.session);
    registry.addInstance<NoInternetController>(base.connectivity);
    registry.addInstance<PendingOrdersSyncController>(base.pendingSync);
    registry.addInstance<SaleActivity>(activity);
    registry.addInstance<HeldOrdersRepository>(base.held);
    registry.addInstance<OrdersRepository>(base.orders);
    registry.addInstance<MenuRepository>(base.menu);
    registry.addInstance<PaymentMethodsRepository>(paymentMethods);
    registry.addInstance<PrintersRepository>(printers);
    registry.addInstance<LocalSettingsRepository>(localSettings);
    registry.addInstance<DiscountsRepository>(discounts);
    registry.addInstance<AuthRepository>(auth);
    registry.addInstance<AppSettings>(settings);
    registry.addInstance<LocaleCubit>(locale);
    registry.addInstance<NoInternetHandler>(noInternet);
    registry.addInstance<CallCenterOrdersRepository>(callCenter);
    registry.addInstance<ApiRequestContext>(base.env.context);
    // Made from the registry, so it follows the last entry.
    panels = homeDestinationPanels(registry);
}

HomeScreen *HomeFixture::buildHome()
{
    // The cast gives null if the route builds some other kind of widget.
    return qobject_cast<HomeScreen *>(buildHomeScreen(registry, panels));
}

// The outer answer is a 200, while the order inside has its own status, 201 for created.
QByteArray HomeFixture::acceptedOrder(int orderId)
{
    return ApiTestEnv::envelope(R"({"results":[{"success":true,"status":201,"order":{"id":)"
                                + QByteArray::number(orderId)
                                + R"(,"subtotal":"3.00","discountAmount":"0.00","total":"3.48"}}]})");
}

void HomeFixture::acceptOrders(int orderId)
{
    // The body is built once, here, so the order id in it does not depend on what is posted.
    base.env.backend.on("POST", bulkPath, HttpFixtureServer::Response::json(200, acceptedOrder(orderId)));
}

} // namespace test
