#pragma once

#include "presentation/auth/failure_alert_gate.h"

#include <QPointer>
#include <QWidget>

class ApiRequestContext;
class AppNavigator;
class ConfigCubit;
struct ConfigState;
class DeviceFingerprintProvider;
class NoInternetHandler;
class SplashLogo;

// The page of "/": the pulsing logo while the fingerprint is computed and the configuration is
// fetched; then "/login" (or "/offline-username" when the cashier went on offline), the offline
// prompt, or the configuration failure alert (one at a time).
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    struct Services
    {
        DeviceFingerprintProvider &fingerprint;
        ApiRequestContext &requestContext;
        NoInternetHandler &noInternet;
    };

    // Takes `cubit` as its child. `navigator` null: the root navigator. Starts at once.
    SplashScreen(ConfigCubit *cubit, Services services, AppNavigator *navigator = nullptr, QWidget *parent = nullptr);

    ConfigCubit *cubit() const { return m_cubit; }
    bool isFailureAlertOpen() const { return m_failureAlert.isOpen(); }

private:
    void onState(const ConfigState &state);
    void showFailureAlert(const ConfigState &state);
    AppNavigator *navigator() const;

    ConfigCubit *m_cubit;
    Services m_services;
    QPointer<AppNavigator> m_navigator;
    SplashLogo *m_logo;
    FailureAlertGate m_failureAlert;
};
