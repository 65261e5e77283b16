/*
 * Tests ServiceRegistry first with small recording types and then with the application's real set
 * of providers. Entries are factories keyed by type: adding one builds nothing, and the first read
 * runs the factory, which may read other entries from the same registry and so build a chain. The
 * recording types write their construction and destruction into a shared log, from which build
 * order and drop order are read. The last test resolves the real repositories and checks that
 * process-wide objects are passed through rather than copied.
 */
#include "app/app_globals.h"
#include "app/repository_providers.h"
#include "app/service_registry.h"
#include "core/utils/device_fingerprint_provider.h"
#include "data/core/api/api_client_provider.h"
#include "data/core/database/app_database.h"
#include "data/datasources/auth_remote_data_source.h"
#include "data/datasources/channels_remote_data_source.h"
#include "data/datasources/config_remote_data_source.h"
#include "data/datasources/discounts_remote_data_source.h"
#include "data/datasources/held_orders_local_data_source.h"
#include "data/datasources/menu_local_data_source.h"
#include "data/datasources/order_invoices_local_data_source.h"
#include "data/datasources/orders_remote_data_source.h"
#include "data/datasources/payment_methods_remote_data_source.h"
#include "data/datasources/pending_orders_local_data_source.h"
#include "data/datasources/printers_remote_data_source.h"
#include "data/datasources/settings_local_data_source.h"
#include "domain/repositories/auth_repository.h"
#include "domain/repositories/channels_repository.h"
#include "domain/repositories/config_repository.h"
#include "domain/repositories/call_center_orders_repository.h"
#include "domain/repositories/discounts_repository.h"
#include "domain/repositories/held_orders_repository.h"
#include "domain/repositories/local_settings_repository.h"
#include "domain/repositories/menu_repository.h"
#include "domain/repositories/orders_repository.h"
#include "domain/repositories/payment_methods_repository.h"
#include "domain/repositories/printers_repository.h"

#include "support/api_test_env.h"
#include "support/temp_dir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Logs its own lifetime. It keeps a reference to the log, so the log has to outlive every
// recorder.
struct Recorder
{
    // The parameter has been moved from by the time the body runs, so the logged text must come
    // from this->name.
    Recorder(QStringList &log, QString name) : log(log), name(std::move(name)) { log.append(QStringLiteral("make ") + this->name); }
    ~Recorder() { log.append(QStringLiteral("drop ") + name); }
    QStringList &log;
    QString name;
};
struct Store : Recorder
{
    using Recorder::Recorder;
};
// Shares ownership of its store. Members are destroyed before the base class, so if this object
// held the last reference to the store, the log would read "drop store" before "drop repository".
struct Repository : Recorder
{
    Repository(QStringList &log, std::shared_ptr<Store> store) : Recorder(log, QStringLiteral("repository")), store(std::move(store)) {}
    std::shared_ptr<Store> store;
};
struct Loop
{
};

TEST(ServiceRegistryTest, BuildsOnFirstReadOnceAndDropsInReverseOrder)
{
    QStringList log;
    {
        ServiceRegistry registry;
        registry.add<Store>([&](ServiceRegistry &) { return std::make_shared<Store>(log, QStringLiteral("store")); });
        // The store is fetched as a constructor argument, so it is complete before the repository
        // starts; this gives "make store" then "make repository", although only the repository was
        // asked for.
        registry.add<Repository>([&](ServiceRegistry &r) { return std::make_shared<Repository>(log, r.get<Store>()); });
        EXPECT_TRUE(log.isEmpty());
        EXPECT_FALSE(registry.isCreated<Repository>());

        const auto repository = registry.get<Repository>();
        EXPECT_EQ(registry.get<Repository>(), repository);
        EXPECT_EQ(registry.get<Store>(), repository->store);
        // Still two entries after the repeated reads, so each get returned the shared instance
        // instead of building another.
        EXPECT_EQ(log, (QStringList{QStringLiteral("make store"), QStringLiteral("make repository")}));
    }
    // Skips the two "make" entries. The registry has to release the repository while it still
    // holds the store itself; releasing the store first would reverse these two lines.
    EXPECT_EQ(log.mid(2), (QStringList{QStringLiteral("drop repository"), QStringLiteral("drop store")}));
}

TEST(ServiceRegistryTest, RefusesMissingDuplicateAndSelfNeedingEntries)
{
    ServiceRegistry registry;
    EXPECT_THROW(registry.get<Store>(), ServiceRegistry::Error);
    // A factory that asks for its own type would recurse without end, so the registry has to
    // notice that the entry is already being built.
    registry.add<Loop>([](ServiceRegistry &r) {
        r.get<Loop>();
        return std::make_shared<Loop>();
    });
    EXPECT_THROW(registry.get<Loop>(), ServiceRegistry::Error);
    EXPECT_FALSE(registry.isCreated<Loop>());
    // The failed build leaves the entry registered, so adding the type again counts as a
    // duplicate.
    EXPECT_THROW(registry.add<Loop>([](ServiceRegistry &) { return std::make_shared<Loop>(); }), ServiceRegistry::Error);

    // A factory that failed is tried again on the next read.
    int attempts = 0;
    registry.add<Store>([&](ServiceRegistry &) -> std::shared_ptr<Store> {
        if (++attempts == 1)
            throw std::runtime_error("not yet");
        // Static because the store logs from its destructor too, when the registry goes at the end
        // of the test; a local list would be gone by then.
        static QStringList sink;
        return std::make_shared<Store>(sink, QStringLiteral("store"));
    });
    EXPECT_THROW(registry.get<Store>(), std::runtime_error);
    EXPECT_NE(registry.get<Store>(), nullptr);
    // One failed attempt and one successful one.
    EXPECT_EQ(attempts, 2);
}

TEST(RepositoryProvidersTest, EveryEntryBuildsFromTheOthers)
{
    test::prepareRequestGlobals();
    // Declared before the globals and the registry, so the directory outlives both during
    // destruction.
    TestTempDir dir;
    AppSettings settings;
    settings.apiBaseUrl = QStringLiteral("http://127.0.0.1:9/api/v1");
    settings.probeUrls = {QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("http://127.0.0.1:9/")};
    settings.databaseDir = dir.path();
    AppGlobals globals(settings);
    // Declared after the globals, so it is destroyed first and its entries never outlive the
    // process-wide objects they refer to.
    ServiceRegistry registry;
    buildRepositoryProviders(registry, globals);
    // Registering the providers must not open the database yet.
    EXPECT_FALSE(registry.isCreated<AppDatabase>());

    // Reading the repository at the end of a chain builds the chain; nothing else is built.
    const auto settingsRepository = registry.get<LocalSettingsRepository>();
    EXPECT_TRUE(registry.isCreated<AppDatabase>());
    EXPECT_FALSE(registry.isCreated<ApiClientProvider>());
    EXPECT_EQ(registry.ref<AppDatabase>().directory(), dir.path());
    // A fresh database starts the daily numbering at 1, which also shows that the chain works and
    // does not merely exist.
    EXPECT_EQ(test::await(settingsRepository->takeNextDailyOrderNumber()), 1);

    // Reading each repository runs its factory, so a dependency missing from the registry would
    // surface here as an exception.
    EXPECT_NE(registry.get<HeldOrdersRepository>(), nullptr);
    EXPECT_NE(registry.get<OrdersRepository>(), nullptr);
    EXPECT_NE(registry.get<ConfigRepository>(), nullptr);
    EXPECT_NE(registry.get<AuthRepository>(), nullptr);
    EXPECT_NE(registry.get<DiscountsRepository>(), nullptr);
    EXPECT_NE(registry.get<ChannelsRepository>(), nullptr);
    EXPECT_NE(registry.get<PaymentMethodsRepository>(), nullptr);
    EXPECT_NE(registry.get<PrintersRepository>(), nullptr);
    EXPECT_NE(registry.get<DeviceFingerprintProvider>(), nullptr);
    EXPECT_NE(registry.get<MenuRepository>(), nullptr);
    EXPECT_NE(registry.get<CallCenterOrdersRepository>(), nullptr);
    EXPECT_FALSE(test::await(registry.ref<MenuLocalDataSource>().hasCachedCatalog()));
    // These two data sources are never requested by this test; they exist because other entries
    // needed them.
    EXPECT_TRUE(registry.isCreated<PendingOrdersLocalDataSource>());
    EXPECT_TRUE(registry.isCreated<OrderInvoicesLocalDataSource>());
    EXPECT_EQ(test::await(registry.ref<OrdersRepository>().pendingOrdersCount()), 0);
    // The process-wide objects are the root's own.
    EXPECT_EQ(&registry.ref<NoInternetController>(), &globals.noInternet);
    EXPECT_EQ(&registry.ref<AuthSessionHolder>(), &globals.session);
    EXPECT_EQ(&registry.ref<PendingOrdersSyncController>(), &globals.pendingOrders);
    EXPECT_EQ(registry.ref<AppSettings>().databaseDir, dir.path());
}

} // namespace
