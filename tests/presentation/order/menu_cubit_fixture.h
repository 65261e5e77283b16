#pragma once

#include "support/api_test_env.h"

#include "core/no_internet/no_internet_controller.h"
#include "core/pending_orders/pending_orders_sync_controller.h"
#include "core/session/auth_session_holder.h"
#include "data/core/database/app_database.h"
#include "data/datasources/api_menu_remote_data_source.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/sqlite_held_orders_local_data_source.h"
#include "data/datasources/sqlite_menu_local_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/datasources/sqlite_settings_local_data_source.h"
#include "data/repositories/held_orders_repository_impl.h"
#include "data/repositories/menu_repository_impl.h"
#include "data/repositories/orders_repository_impl.h"
#include "presentation/order/menu_cubit.h"
#include "support/temp_dir.h"

#include <memory>

namespace test {

// Channels 1 (normal) and 2 (delivery). Tea: ch1 1.5, ch2 2.0, topping Mint 0.25. Burger: Single
// (default, ch1 5.0, ch2 6.0) and Double (ch1 7.0, not on ch2). Cola 1.0 everywhere. Bun and Bundle
// share a prefix. Product 900 is the miscellaneous item (barcode MISC).
QByteArray menuCatalogJson();

// The order screen's controller over real stores on a temp SQLite file and a scripted loopback backend.
struct MenuCubitFixture
{
    // Empty: the scripted loopback backend and a fresh temp folder.
    explicit MenuCubitFixture(const QString &baseUrl = {}, const QString &databaseDir = {});

    // Syncs `catalog` (a sync data object) into the store and loads it into the controller.
    void loadCatalog(const QByteArray &catalog = menuCatalogJson());
    MenuProductEntity product(int id) const;
    int pendingRows();

    ApiTestEnv env;
    TestTempDir dir;
    AppDatabase database;
    SqliteSettingsLocalDataSource settings{database};
    std::shared_ptr<SqliteMenuLocalDataSource> menuLocal =
        std::make_shared<SqliteMenuLocalDataSource>(database, settings, QStringLiteral("http://127.0.0.1/avatar.png"));
    MenuRepositoryImpl menu{std::make_shared<ApiMenuRemoteDataSource>(env.provider->syncApi(), menuLocal), menuLocal};
    std::shared_ptr<SqlitePendingOrdersLocalDataSource> pendingLocal =
        std::make_shared<SqlitePendingOrdersLocalDataSource>(database);
    NoInternetController connectivity;
    OrdersRepositoryImpl orders{std::make_shared<ApiOrdersRemoteDataSource>(env.provider->ordersApi()), pendingLocal,
                                std::make_shared<SqliteOrderInvoicesLocalDataSource>(database), connectivity};
    HeldOrdersRepositoryImpl held{std::make_shared<SqliteHeldOrdersLocalDataSource>(database)};
    AuthSessionHolder session;
    PendingOrdersSyncController pendingSync;
    MenuCubit cubit{held, orders, menu, MenuCubitContext{&session, &connectivity, &pendingSync}};
};

} // namespace test
