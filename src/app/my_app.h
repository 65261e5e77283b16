#pragma once

#include "core/config/app_settings.h"

#include <QObject>

#include <chrono>
#include <memory>

class AppCloseGuard;
class AppGlobals;
class AppLocaleScope;
class AppNavigator;
class AppShellOverlay;
class LocaleCubit;
class NoInternetHandler;
class QWidget;
class ServiceRegistry;

// The root of the user interface: the process-wide objects, the service registry, the locale, the
// navigator with the route table (opened at "/"), and the window holding it all inside the shell.
class MyApp : public QObject
{
    Q_OBJECT
public:
    explicit MyApp(AppSettings settings, QObject *parent = nullptr);
    ~MyApp() override;

    QWidget *window() const { return m_window.get(); }
    AppGlobals &globals() { return *m_globals; }
    ServiceRegistry &services() { return *m_registry; }
    LocaleCubit &locale() { return *m_locale; }
    AppNavigator &navigator() { return *m_navigator; }
    NoInternetHandler &noInternetHandler() { return *m_noInternet; }
    AppShellOverlay *shell() const { return m_shell; }
    AppCloseGuard *closeGuard() const { return m_closeGuard; }

    // The system asked the process to end (`reason`: "SIGTERM", ...): like closing the window, but
    // nobody is asked. A running placement gets `placementLimit` to finish its tickets (its journal row
    // keeps the sale either way); a second request ends at once. The event loop then quits.
    void endOnRequest(const QString &reason);
    static constexpr std::chrono::seconds placementLimit{10};
    // Before the session ends under the process: lets a running placement finish (within the same
    // limit) while the events go on, then returns.
    void finishPlacementNow();

private:
    // Declared in the order of creation; destroyed the other way round, the window first.
    std::unique_ptr<AppGlobals> m_globals;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<LocaleCubit> m_locale;
    std::unique_ptr<AppLocaleScope> m_localeScope;
    std::unique_ptr<NoInternetHandler> m_noInternet;
    std::unique_ptr<AppNavigator> m_navigator;
    std::unique_ptr<QWidget> m_window;
    AppShellOverlay *m_shell = nullptr; // owned by the window
    AppCloseGuard *m_closeGuard = nullptr; // owned by the window
    bool m_ending = false;
};
