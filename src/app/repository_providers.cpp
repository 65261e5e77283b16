/*
 * Fills a ServiceRegistry with factories and builds no service itself: a factory runs when get or
 * ref first asks for its type, and pulls in what it needs through the registry it is handed. Data
 * therefore flows from the API client or the database to a data source, and from there to a
 * repository. Look-ups happen at build time, so a factory may name a type that is registered
 * further down. Several factories and callbacks hold `g` by reference, so the globals must stay
 * alive as long as the registry and the services it built.
 */
#include "app/repository_providers.h"

#include "app/app_globals.h"
#include "app/service_registry.h"
#include "core/utils/device_fingerprint_provider.h"
#include "data/core/api/api_client_provider.h"
#include "data/core/database/app_database.h"
#include "data/datasources/api_auth_remote_data_source.h"
#include "data/datasources/api_call_center_remote_data_source.h"
#include "data/datasources/api_channels_remote_data_source.h"
#include "data/datasources/api_config_remote_data_source.h"
#include "data/datasources/api_discounts_remote_data_source.h"
#include "data/datasources/api_menu_remote_data_source.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/api_payment_methods_remote_data_source.h"
#include "data/datasources/api_printers_remote_data_source.h"
#include "data/datasources/sqlite_held_orders_local_data_source.h"
#include "data/datasources/sqlite_menu_local_data_source.h"
#include "data/datasources/sqlite_offline_profiles_local_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/datasources/sqlite_settings_local_data_source.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/call_center_orders_repository_impl.h"
#include "data/repositories/channels_repository_impl.h"
#include "data/repositories/config_repository_impl.h"
#include "data/repositories/discounts_repository_impl.h"
#include "data/repositories/held_orders_repository_impl.h"
#include "data/repositories/local_settings_repository_impl.h"
#include "data/repositories/menu_repository_impl.h"
#include "data/repositories/offline_sign_in_repository_impl.h"
#include "data/repositories/orders_repository_impl.h"
#include "data/repositories/payment_methods_repository_impl.h"
#include "data/repositories/printers_repository_impl.h"

#include <QProcessEnvironment>

#include <chrono>

namespace {

// A terminal identity given in VANTRO_DEVICE_FINGERPRINT stands in for the hardware identifiers on
// machines that have none to read (virtual machines, containers, the demo). The header still carries
// the usual SHA-256 form.
class ConfiguredFingerprintService : public DeviceFingerprintService
{
public:
    explicit ConfiguredFingerprintService(QString identity) : m_identity(std::move(identity)) {}

    QCoro::Task<DeviceFingerprintParts> readParts() override
    {
        // The one configured identity fills all three parts, so equal parts are normal here and
        // the task finishes without reading any hardware.
        co_return DeviceFingerprintParts{m_identity, m_identity, m_identity};
    }

private:
    QString m_identity;
};

// Picks the source of the identity: a non-blank variable wins, otherwise the platform's own
// service is used. The caller owns the result.
std::unique_ptr<DeviceFingerprintService> fingerprintService()
{
    // Trimming makes a value of spaces count as unset: " till-7 " gives "till-7", while "   "
    // gives an empty string and falls through to the platform service.
    const QString identity =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("VANTRO_DEVICE_FINGERPRINT")).trimmed();
    if (!identity.isEmpty())
        return std::make_unique<ConfiguredFingerprintService>(identity);
    return DeviceFingerprintProvider::platformService();
}

// Each entry wraps the address of a member of `g` with a deleter that does nothing, so the
// registry can hand these objects out but does not destroy them. The explicit template argument
// fixes the look-up key.
void processWideObjects(ServiceRegistry &r, AppGlobals &g)
{
    r.addInstance<AppSettings>(g.settings);
    r.addInstance<ConnectionChecker>(g.connectionChecker);
    r.addInstance<NoInternetController>(g.noInternet);
    r.addInstance<AppUpdateController>(g.updates);
    r.addInstance<AppUpdateHandler>(g.updateHandler);
    r.addInstance<ApiRequestContext>(g.requestContext);
    r.addInstance<AuthSessionHolder>(g.session);
    r.addInstance<PendingOrdersSyncController>(g.pendingOrders);
    r.addInstance<SaleActivity>(g.saleActivity);
}

// Everything here rests on the single AppDatabase entry; whichever service is read first causes it
// to be built.
void localDatabaseProviders(ServiceRegistry &r, AppGlobals &g)
{
    // The file opens with the first query.
    r.add<AppDatabase>([&g](ServiceRegistry &) { return std::make_shared<AppDatabase>(g.settings.databaseDir); });
    // ref passes a plain reference and no share of ownership. It stays valid because the registry
    // keeps the AppDatabase entry, which was finished earlier and is therefore released later.
    r.add<SettingsLocalDataSource>([](ServiceRegistry &s) {
        return std::make_shared<SqliteSettingsLocalDataSource>(s.ref<AppDatabase>());
    });
    r.add<LocalSettingsRepository>([](ServiceRegistry &s) {
        return std::make_shared<LocalSettingsRepositoryImpl>(s.ref<SettingsLocalDataSource>());
    });
    // g.settings is read when this entry is built, not when it is registered, so settings changed
    // before the first read still count.
    r.add<MenuLocalDataSource>([&g](ServiceRegistry &s) {
        return std::make_shared<SqliteMenuLocalDataSource>(s.ref<AppDatabase>(), s.ref<SettingsLocalDataSource>(),
                                                           g.settings.avatarUrl);
    });
    r.add<HeldOrdersLocalDataSource>([](ServiceRegistry &s) {
        return std::make_shared<SqliteHeldOrdersLocalDataSource>(s.ref<AppDatabase>());
    });
    // get passes a shared_ptr, unlike ref, so the repository can hold its data source by shared
    // ownership.
    r.add<HeldOrdersRepository>([](ServiceRegistry &s) {
        return std::make_shared<HeldOrdersRepositoryImpl>(s.get<HeldOrdersLocalDataSource>());
    });
    r.add<PendingOrdersLocalDataSource>([](ServiceRegistry &s) {
        return std::make_shared<SqlitePendingOrdersLocalDataSource>(s.ref<AppDatabase>());
    });
    r.add<OrderInvoicesLocalDataSource>([](ServiceRegistry &s) {
        return std::make_shared<SqliteOrderInvoicesLocalDataSource>(s.ref<AppDatabase>());
    });
}

// The remote data sources take their API objects from one shared ApiClientProvider, so they work
// with the same base URL, request context and timeout.
void apiRepositoryProviders(ServiceRegistry &r, AppGlobals &g)
{
    // The environment variable is looked up once, when this entry is first read; changing it later
    // in the same run has no effect on the provider already built.
    r.add<DeviceFingerprintProvider>([](ServiceRegistry &) {
        return std::make_shared<DeviceFingerprintProvider>(fingerprintService());
    });
    // The timeout setting is a plain number of seconds: a setting of 30 becomes
    // std::chrono::seconds(30). The connection checker and request context come straight from `g`,
    // so this factory reads no other entry.
    r.add<ApiClientProvider>([&g](ServiceRegistry &) {
        return std::make_shared<ApiClientProvider>(g.settings.apiBaseUrl, g.connectionChecker, g.requestContext,
                                                   &g.updateHandler,
                                                   std::chrono::seconds(g.settings.requestTimeoutSeconds));
    });
    // Reading ConfigRepository first shows the usual chain: its factory asks for this data source,
    // which asks for ApiClientProvider. They are completed as provider, data source, repository,
    // and released in the opposite order.
    r.add<ConfigRemoteDataSource>([](ServiceRegistry &s) {
        return std::make_shared<ApiConfigRemoteDataSource>(s.ref<ApiClientProvider>().systemApi());
    });
    r.add<ConfigRepository>([&g](ServiceRegistry &s) {
        return std::make_shared<ConfigRepositoryImpl>(s.get<ConfigRemoteDataSource>(), g.updateHandler);
    });
    r.add<AuthRemoteDataSource>([](ServiceRegistry &s) {
        return std::make_shared<ApiAuthRemoteDataSource>(s.ref<ApiClientProvider>().authApi());
    });
    // The repository receives the client provider as well as its data source; both lead to the
    // same ApiClientProvider instance.
    r.add<AuthRepository>([](ServiceRegistry &s) {
        return std::make_shared<AuthRepositoryImpl>(s.get<AuthRemoteDataSource>(), s.ref<ApiClientProvider>());
    });
    r.add<DiscountsRemoteDataSource>([](ServiceRegistry &s) {
        return std::make_shared<ApiDiscountsRemoteDataSource>(s.ref<ApiClientProvider>().discountsApi());
    });
    r.add<DiscountsRepository>([](ServiceRegistry &s) {
        return std::make_shared<DiscountsRepositoryImpl>(s.get<DiscountsRemoteDataSource>());
    });
    r.add<ChannelsRemoteDataSource>([](ServiceRegistry &s) {
        return std::make_shared<ApiChannelsRemoteDataSource>(s.ref<ApiClientProvider>().channelsApi());
    });
    r.add<ChannelsRepository>([](ServiceRegistry &s) {
        return std::make_shared<ChannelsRepositoryImpl>(s.get<ChannelsRemoteDataSource>());
    });
    r.add<PaymentMethodsRemoteDataSource>([](ServiceRegistry &s) {
        return std::make_shared<ApiPaymentMethodsRemoteDataSource>(s.ref<ApiClientProvider>().paymentMethodsApi());
    });
    r.add<PaymentMethodsRepository>([](ServiceRegistry &s) {
        return std::make_shared<PaymentMethodsRepositoryImpl>(s.get<PaymentMethodsRemoteDataSource>());
    });
    r.add<PrintersRemoteDataSource>([](ServiceRegistry &s) {
        return std::make_shared<ApiPrintersRemoteDataSource>(s.ref<ApiClientProvider>().printersApi());
    });
    r.add<PrintersRepository>([](ServiceRegistry &s) {
        return std::make_shared<PrintersRepositoryImpl>(s.get<PrintersRemoteDataSource>());
    });
    // The remote menu source also needs the local one, so building it brings up the database entry
    // as well as the API client.
    r.add<MenuRemoteDataSource>([](ServiceRegistry &s) {
        return std::make_shared<ApiMenuRemoteDataSource>(s.ref<ApiClientProvider>().syncApi(), s.get<MenuLocalDataSource>());
    });
    // This is the same MenuLocalDataSource instance that the remote source received, whichever
    // argument is evaluated first, because the registry keeps one instance per type.
    r.add<MenuRepository>([](ServiceRegistry &s) {
        return std::make_shared<MenuRepositoryImpl>(s.get<MenuRemoteDataSource>(), s.get<MenuLocalDataSource>());
    });
    r.add<OrdersRemoteDataSource>([](ServiceRegistry &s) {
        return std::make_shared<ApiOrdersRemoteDataSource>(s.ref<ApiClientProvider>().ordersApi());
    });
    // The two callbacks are attached before the object is stored in the registry, so no reader can
    // get an orders repository without them.
    r.add<OrdersRepository>([&g](ServiceRegistry &s) {
        auto orders = std::make_shared<OrdersRepositoryImpl>(s.get<OrdersRemoteDataSource>(),
                                                             s.get<PendingOrdersLocalDataSource>(),
                                                             s.get<OrderInvoicesLocalDataSource>(), g.noInternet);
        // Evaluated at each call, so a change of cashier is picked up without rebuilding the
        // repository. A blank display name gives nullopt rather than an empty string.
        orders->setPlacedBy([&g]() -> std::optional<QString> {
            const QString name = g.session.cashierDisplayName().trimmed();
            return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
        });
        // Builds a fresh owner from the session as it is at the time of the call; nothing is
        // cached between calls.
        orders->setOwner([&g]() {
            PendingOrderOwner owner;
            // Without a login the company code and branch keep the defaults of PendingOrderOwner,
            // and just the device is filled in below.
            if (const auto &login = g.session.login()) {
                owner.companyCode = login->companyCode;
                // The branch held by the session takes precedence over the one in the login: with
                // session branch 7 and login branch 3 the owner gets 7, and with no session branch
                // it gets 3.
                owner.branchId = g.session.branch() ? std::optional<int>(g.session.branch()->id) : login->branchId;
            }
            owner.deviceId = g.requestContext.fingerprint();
            return owner;
        });
        return orders;
    });
    r.add<OfflineSignInRepository>([](ServiceRegistry &s) {
        // A raw pointer is enough for the callback below: the provider is completed before this
        // repository, so the registry releases it afterwards.
        ApiClientProvider *api = &s.ref<ApiClientProvider>();
        // The offline profiles source has no registry entry of its own; it is created here for
        // this repository and cannot be looked up elsewhere.
        return std::make_shared<OfflineSignInRepositoryImpl>(
            std::make_shared<SqliteOfflineProfilesLocalDataSource>(s.ref<AppDatabase>()),
            s.get<SettingsLocalDataSource>(), [api] { api->beginOfflineSession(); });
    });
    r.add<CallCenterRemoteDataSource>([](ServiceRegistry &s) {
        return std::make_shared<ApiCallCenterRemoteDataSource>(s.ref<ApiClientProvider>().callCenterApi());
    });
    // Shares the OrderInvoicesLocalDataSource instance with OrdersRepository, so both work on the
    // same invoice store.
    r.add<CallCenterOrdersRepository>([](ServiceRegistry &s) {
        return std::make_shared<CallCenterOrdersRepositoryImpl>(s.get<CallCenterRemoteDataSource>(),
                                                                s.get<OrderInvoicesLocalDataSource>());
    });
}

} // namespace

// Call it once per registry: a second call throws ServiceRegistry::Error at its first entry, since
// a type cannot be registered twice.
void buildRepositoryProviders(ServiceRegistry &registry, AppGlobals &globals)
{
    processWideObjects(registry, globals);
    localDatabaseProviders(registry, globals);
    apiRepositoryProviders(registry, globals);
}
