/*
 * Fills a table that maps route names to functions creating their pages. No page exists while the
 * table is being filled: a builder creates one when it is called, and looks up the locale cubit at
 * that moment. The builders capture the service registry by reference, so the registry must
 * outlive the table and its copies.
 */
#include "core/routing/app_pages.h"

#include "core/config/app_version.h"
#include "core/di/service_registry.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/s.h"
#include "core/routing/app_routes.h"
#include "core/routing/device_registration_args.h"
#include "core/routing/placeholder_page.h"

namespace {

LocaleCubit *localeOf(ServiceRegistry &services)
{
    // Null is a valid answer: the page is then built without its language button.
    return services.contains<LocaleCubit>() ? services.get<LocaleCubit>().get() : nullptr;
}

// Screens still to come stand in as placeholders; each entry is replaced when its screen lands.
QWidget *loginPage(ServiceRegistry &services)
{
    // The title goes in as a function, not as text, so the page can ask for it again after a
    // language change.
    return new PlaceholderPage(AppRoutes::login, [] { return S::loginWelcomeBack(); }, localeOf(services));
}

} // namespace

RouteTable AppPages::routes(ServiceRegistry &services)
{
    RouteTable table;
    table.insert(AppRoutes::splash, [&services](const RouteSettings &) -> QWidget * {
        return new PlaceholderPage(
            AppRoutes::splash,
            [] {
                // Until the version is initialised the title ends after the "v"; the check runs
                // again at each retranslation.
                return QString(QStringLiteral("Vantro v") + (AppVersion::isInitialized() ? AppVersion::current() : QString()));
            },
            localeOf(services));
    });
    table.insert(AppRoutes::login, [&services](const RouteSettings &) { return loginPage(services); });
    // Arguments match by exact type: a LoginPrefill, like an empty std::any, gives null and leads
    // to the login page.
    table.insert(AppRoutes::deviceRegistration, [&services](const RouteSettings &settings) -> QWidget * {
        // Without its arguments the route cannot register anything: it shows the login instead.
        if (!settings.argumentsAs<DeviceRegistrationArgs>())
            return loginPage(services);
        return new PlaceholderPage(AppRoutes::deviceRegistration, [] { return S::deviceRegistrationTitle(); },
                                   localeOf(services));
    });
    table.insert(AppRoutes::offlineUsername, [&services](const RouteSettings &) -> QWidget * {
        return new PlaceholderPage(AppRoutes::offlineUsername, [] { return S::offlineUsernameTitle(); },
                                   localeOf(services));
    });
    table.insert(AppRoutes::home, [&services](const RouteSettings &) -> QWidget * {
        return new PlaceholderPage(AppRoutes::home, [] { return S::homePlaceholderTitle(); }, localeOf(services));
    });
    return table;
}
