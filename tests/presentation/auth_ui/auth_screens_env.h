#pragma once

#include "sign_in_env.h"
#include "ui_test_support.h"

#include "core/app_shell/no_internet_handler.h"
#include "core/config/app_settings.h"
#include "app/service_registry.h"
#include "core/routing/app_navigator.h"
#include "core/utils/device_fingerprint_provider.h"

#include <QPushButton>

#include <memory>

namespace test {

// The terminal's identity for tests: fixed parts, or a failure when `fails`.
class FixedFingerprintService : public DeviceFingerprintService
{
public:
    explicit FixedFingerprintService(QString identity) : m_identity(std::move(identity)) {}

    QCoro::Task<DeviceFingerprintParts> readParts() override
    {
        if (m_identity.isEmpty())
            throw FingerprintException("no identifiers on this machine");
        co_return DeviceFingerprintParts{m_identity, m_identity, m_identity};
    }

private:
    QString m_identity;
};

// The sign-in screens as the application builds them (its route table over a service registry),
// in a shown window, over a backend: the fixture backend when `baseUrl` is empty.
struct AuthScreensEnv
{
    explicit AuthScreensEnv(const QString &baseUrl = {}, bool probesReachable = true,
                            const QString &terminalIdentity = QStringLiteral("till-7"),
                            std::chrono::milliseconds transferTimeout = ApiClientProvider::defaultTransferTimeout);
    ~AuthScreensEnv();

    // Opens `route` as the only route.
    void open(const QString &route, std::any arguments = {});
    QString route() const { return navigator->currentRoute(); }
    // The current page as a T once it is one (and the event loop had its chance), else null.
    template<typename T>
    T *waitForPage(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        T *page = nullptr;
        waitUntil([&] { return (page = qobject_cast<T *>(navigator->currentPage())) != nullptr; }, timeout);
        return page;
    }

    SignInEnv env;
    AppSettings settings;
    DeviceFingerprintProvider fingerprint;
    bool catalogStored = false;
    NoInternetHandler noInternet;
    ServiceRegistry registry;
    std::unique_ptr<AppNavigator> navigator;
    std::unique_ptr<QWidget> window;
};

// The visible alerts once there are `count` of them (and no more after the event loop ran).
QList<AppAlert *> waitForAlerts(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// The one visible alert, or null.
AppAlert *waitForAlert(std::chrono::milliseconds timeout = std::chrono::seconds(10));
QString alertTitle(const AppAlert *alert);
QString alertMessage(const AppAlert *alert);
// Clicks the alert's button with this text; false when it has none.
bool press(AppAlert *alert, const QString &buttonText);
// Lets deleteLater() run.
void flushDeletes();

} // namespace test
