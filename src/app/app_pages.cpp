/*
 * Maps each route name to a function that builds its page when the route is opened, taking the
 * services from the registry at that moment. The builders hold the registry by reference, so it
 * must outlive the table. Login and device registration share one sign-in flow recipe, and a page
 * that needs arguments gets them from the route settings. The finished table passes through the
 * optional tracing wrapper before it is returned.
 */
#include "app/app_pages.h"

#include "core/app_shell/no_internet_handler.h"
#include "app/home_route.h"
#include "app/service_registry.h"
#include "core/config/app_settings.h"
#include "core/routing/app_routes.h"
#include "core/routing/login_prefill.h"
#include "core/session/auth_session_holder.h"
#include "core/utils/device_fingerprint_provider.h"
#include "data/core/api/api_request_context.h"
#include "domain/repositories/auth_repository.h"
#include "domain/repositories/channels_repository.h"
#include "domain/repositories/config_repository.h"
#include "domain/repositories/menu_repository.h"
#include "domain/repositories/offline_sign_in_repository.h"
#include "domain/repositories/payment_methods_repository.h"
#include "domain/repositories/printers_repository.h"
#include "presentation/auth/post_auth_flow_handler.h"
#include "presentation/device_registration/device_registration_args.h"
#include "presentation/device_registration/device_registration_cubit.h"
#include "presentation/device_registration/device_registration_screen.h"
#include "presentation/home/home_panels.h"
#include "presentation/login/login_cubit.h"
#include "presentation/login/login_screen.h"
#include "presentation/login/offline_sign_in_cubit.h"
#include "presentation/login/offline_username_screen.h"
#include "presentation/splash/config_cubit.h"
#include "presentation/splash/splash_screen.h"

#include <QTextStream>

namespace {

// Login and device registration both get their flow from here, so they continue after a sign-in
// with the same services. Each call returns a new handler by value.
PostAuthFlowHandler signInFlow(ServiceRegistry &s)
{
    return PostAuthFlowHandler({s.ref<AuthRepository>(), s.ref<MenuRepository>(), s.ref<ChannelsRepository>(),
                                s.ref<PaymentMethodsRepository>(), s.ref<PrintersRepository>(),
                                s.ref<AuthSessionHolder>()},
                               &s.ref<OfflineSignInRepository>());
}

QWidget *loginPage(ServiceRegistry &s, const LoginPrefill *prefill = nullptr)
{
    auto *screen = new LoginScreen(new LoginCubit(s.ref<AuthRepository>(), &s.ref<OfflineSignInRepository>()),
                                   signInFlow(s), s.ref<NoInternetHandler>());
    // `prefill` is null when the route was opened without login arguments; the form is then left
    // as the screen built it.
    if (prefill)
        screen->prefill(prefill->companyCode, prefill->username);
    return screen;
}

// With VANTRO_TRACE_ROUTES set, each route the window opens is written to stderr ("vantro: route /home"),
// so a script driving the real window knows where it is.
RouteTable traced(RouteTable table)
{
    // A variable that is set but empty counts as not set, and the table goes back unwrapped.
    if (qEnvironmentVariableIsEmpty("VANTRO_TRACE_ROUTES"))
        return table;
    for (auto it = table.begin(); it != table.end(); ++it) {
        // The capture copies the old builder before the assignment replaces it. Capturing a
        // reference to the table entry instead would make the wrapper call itself without end.
        it.value() = [builder = it.value()](const RouteSettings &route) -> QWidget * {
            QWidget *page = builder ? builder(route) : nullptr;
            // Written after the builder has returned, so a reader of this line knows the page
            // object was already constructed. `Qt::endl` flushes, so the line is not held back in
            // the stream's buffer.
            QTextStream(stderr) << "vantro: route " << route.name << Qt::endl;
            return page;
        };
    }
    return table;
}

} // namespace

RouteTable AppPages::routes(ServiceRegistry &services)
{
    RouteTable table;
    table.insert(AppRoutes::splash, [&services](const RouteSettings &) -> QWidget * {
        return new SplashScreen(new ConfigCubit(services.ref<ConfigRepository>()),
                                {services.ref<DeviceFingerprintProvider>(), services.ref<ApiRequestContext>(),
                                 services.ref<NoInternetHandler>()});
    });
    table.insert(AppRoutes::login, [&services](const RouteSettings &settings) {
        return loginPage(services, settings.argumentsAs<LoginPrefill>());
    });
    table.insert(AppRoutes::deviceRegistration, [&services](const RouteSettings &settings) -> QWidget * {
        // Without its arguments the route cannot register anything: it shows the login instead.
        const auto *args = settings.argumentsAs<DeviceRegistrationArgs>();
        if (!args)
            return loginPage(services);
        auto *screen = new DeviceRegistrationScreen(
            new DeviceRegistrationCubit(args->loginResult, services.ref<AuthRepository>(), args->branch),
            signInFlow(services), services.ref<NoInternetHandler>());
        // The credential is not part of the cubit's arguments, so it is handed to the screen
        // separately, before the page is returned.
        screen->setOfflineCredential(args->offlineCredential);
        return screen;
    });
    table.insert(AppRoutes::offlineUsername, [&services](const RouteSettings &) -> QWidget * {
        return new OfflineUsernameScreen(new OfflineSignInCubit(services.ref<OfflineSignInRepository>(),
                                                                services.ref<AuthSessionHolder>(),
                                                                services.ref<AppSettings>().offlineSignInMaxAgeDays));
    });
    // The panel factories are made once, with the table, and shared by every opening of the home
    // route. The builder's shared pointer keeps them alive after this function returns; the panels
    // themselves are built later, from these factories.
    auto panels = std::make_shared<const HomePanels>(homeDestinationPanels(services));
    table.insert(AppRoutes::home, [&services, panels](const RouteSettings &) -> QWidget * {
        return buildHomeScreen(services, *panels);
    });
    // Wrapped last, so that tracing covers each route inserted above.
    return traced(std::move(table));
}
