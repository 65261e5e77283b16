/*
 * Puts the sign-in screens into a shown window over the test sign-in stack and gives tests the
 * means to operate them. The constructor registers the stack's repositories and handlers, gives
 * the home route a bare widget and installs the navigator as the global root; open() then
 * navigates. The free functions wait for alerts, read their texts and click their buttons. The
 * destructor takes things down in a fixed order: dialogs, window, root, navigator, deferred
 * deletes.
 */
#include "auth_screens_env.h"

#include "app/app_pages.h"
#include "core/routing/app_routes.h"

#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QTest>

namespace test {

AuthScreensEnv::AuthScreensEnv(const QString &baseUrl, bool probesReachable, const QString &terminalIdentity,
                               std::chrono::milliseconds transferTimeout)
    : env(baseUrl, probesReachable, transferTimeout),
      fingerprint(std::make_unique<FixedFingerprintService>(terminalIdentity)),
      noInternet([this]() -> QCoro::Task<bool> {
          // Read when the handler asks, so a test can still set `catalogStored` after the env is
          // built.
          const bool stored = catalogStored;
          co_return stored;
      })
{
    prepareRequestGlobals();
    registry.addInstance<ConfigRepository>(env.config);
    registry.addInstance<AuthRepository>(env.auth);
    registry.addInstance<MenuRepository>(env.menu);
    registry.addInstance<ChannelsRepository>(env.channels);
    registry.addInstance<PaymentMethodsRepository>(env.paymentMethods);
    registry.addInstance<PrintersRepository>(env.printers);
    registry.addInstance<AuthSessionHolder>(env.session);
    registry.addInstance<ApiRequestContext>(env.api.context);
    registry.addInstance<DeviceFingerprintProvider>(fingerprint);
    registry.addInstance<NoInternetHandler>(noInternet);
    registry.addInstance<OfflineSignInRepository>(env.offlineProfiles);
    registry.addInstance<AppSettings>(settings);
    // The home screen has its own tests; sign-in only has to arrive there.
    RouteTable routes = AppPages::routes(registry);
    routes.insert(AppRoutes::home, [](const RouteSettings &) -> QWidget * {
        auto *home = new QWidget;
        home->setObjectName(QStringLiteral("homeArrival"));
        return home;
    });
    navigator = std::make_unique<AppNavigator>(std::move(routes));
    AppNavigator::setRoot(navigator.get());
    window = uitest::shownWindow(navigator->view(), QSize(1366, 768));
}

AuthScreensEnv::~AuthScreensEnv()
{
    // Deleting one dialog can delete another that is its child. The QPointer then turns null and
    // deleting it does nothing, where a plain pointer would be deleted twice.
    QList<QPointer<QDialog>> dialogs;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialogs.append(dialog);
    }
    for (const QPointer<QDialog> &dialog : std::as_const(dialogs))
        delete dialog.data();
    window.reset();
    // Cleared before the navigator dies, so the global root does not point at a deleted object.
    AppNavigator::setRoot(nullptr);
    navigator.reset();
    flushDeletes();
}

void AuthScreensEnv::open(const QString &route, std::any arguments)
{
    navigator->removeAllAndOpen(route, std::move(arguments));
}

QList<AppAlert *> waitForAlerts(int count, std::chrono::milliseconds timeout)
{
    // The result is ignored: after a timeout the caller gets whatever is visible. A count of 0 is
    // met at once, so that call just waits the 50 ms below.
    waitUntil([&] { return uitest::visibleAlerts().size() >= count; }, timeout);
    // Whatever else was going to open has had its chance.
    spin(std::chrono::milliseconds(50));
    return uitest::visibleAlerts();
}

AppAlert *waitForAlert(std::chrono::milliseconds timeout)
{
    const QList<AppAlert *> alerts = waitForAlerts(1, timeout);
    // Two alerts give null just as none does, so a test expecting a single alert fails on both.
    return alerts.size() == 1 ? alerts.constFirst() : nullptr;
}

QString alertTitle(const AppAlert *alert)
{
    return uitest::labelText(alert, QStringLiteral("appAlertTitle"));
}

QString alertMessage(const AppAlert *alert)
{
    const auto *label = alert->findChild<QLabel *>(QStringLiteral("appAlertMessage"));
    // Takes the message from the label's accessible name, not from its displayed text.
    return label ? label->accessibleName() : QString();
}

bool press(AppAlert *alert, const QString &buttonText)
{
    for (QPushButton *button : alert->buttons()) {
        if (button->text() == buttonText) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

void flushDeletes()
{
    // Deferred deletes are requested by type because processEvents() alone does not carry them out
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace test
