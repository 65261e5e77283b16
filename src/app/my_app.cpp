/*
 * Wires up the running application and takes it down again. The constructor goes from the shared
 * objects through the services and the route table to the window, and opens the splash route last,
 * since each step uses what the earlier ones made. Ending goes through the sale activity: while an
 * order is being placed, `endOnRequest` waits in a coroutine and `finishPlacementNow` in a nested
 * event loop, both within the same limit. The destructor withdraws the process-wide hooks that
 * point into this object.
 */
#include "app/my_app.h"

#include "core/app_shell/app_locale_scope.h"
#include "core/localization/money_text.h"
#include "core/app_shell/app_shell_overlay.h"
#include "core/app_shell/leave_guard.h"
#include "core/app_shell/no_internet_handler.h"
#include "app/app_globals.h"
#include "app/repository_providers.h"
#include "app/service_registry.h"
#include "core/localization/app_language.h"
#include "core/localization/locale_cubit.h"
#include "core/logging/audit_trail.h"
#include "core/logging/log_categories.h"
#include "core/routing/app_navigator.h"
#include "app/app_pages.h"
#include "core/routing/app_routes.h"
#include "core/theme/app_theme.h"
#include "core/utils/launch_task.h"
#include "data/datasources/menu_local_data_source.h"
#include "domain/repositories/orders_repository.h"
#include "presentation/waiting_orders/waiting_orders_dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

MyApp::MyApp(AppSettings settings, QObject *parent)
    : QObject(parent),
      m_globals(std::make_unique<AppGlobals>(std::move(settings))),
      m_registry(std::make_unique<ServiceRegistry>())
{
    // The theme is applied before any widget is created, and only when the application object is a
    // QApplication; with a plain QCoreApplication the step is skipped.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        AppTheme::apply(*app);
    MoneyText::setShopCurrency(m_globals->settings.currency);

    buildRepositoryProviders(*m_registry, *m_globals);
    // Every audit line names the signed-in user and this terminal.
    AppGlobals *globals = m_globals.get();
    // The source is process-wide and holds a plain pointer to the globals, so the destructor has
    // to clear it. Name and fingerprint are read when the function is called, so a later sign-in
    // shows without setting it again.
    AuditTrail::setActorSource([globals] {
        return AuditTrail::Actor{globals->session.cashierDisplayName(), globals->requestContext.fingerprint()};
    });
    m_locale = std::make_unique<LocaleCubit>();
    // The registry is given a reference while `m_locale` keeps the ownership. It has to be
    // registered before the first home page is built, which looks it up.
    m_registry->addInstance<LocaleCubit>(*m_locale);
    m_localeScope = std::make_unique<AppLocaleScope>(*m_locale);

    ServiceRegistry *registry = m_registry.get();
    m_noInternet = std::make_unique<NoInternetHandler>([registry]() -> QCoro::Task<bool> {
        // Keep the store alive across the wait.
        const std::shared_ptr<MenuLocalDataSource> catalog = registry->get<MenuLocalDataSource>();
        const bool stored = co_await catalog->hasCachedCatalog();
        co_return stored;
    });
    m_registry->addInstance<NoInternetHandler>(*m_noInternet);

    // Every page is built knowing the language it is shown in.
    RouteTable routes = AppPages::routes(*m_registry);
    for (auto it = routes.begin(); it != routes.end(); ++it) {
        // The old builder is copied into the wrapper before being replaced. On each opening the
        // language is synced first and then the page is built, so a language changed since the
        // last opening applies to the new page.
        it.value() = [builder = it.value(), this](const RouteSettings &route) -> QWidget * {
            AppLanguage::sync(m_locale->state());
            return builder ? builder(route) : nullptr;
        };
    }
    m_navigator = std::make_unique<AppNavigator>(std::move(routes));
    AppNavigator::setRoot(m_navigator.get());

    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("appWindow"));
    // The shell gets direct references to the globals, but the orders repository is looked up
    // through the registry each time it is asked for. Being a child of the window, the shell is
    // deleted with it.
    m_shell = new AppShellOverlay(m_navigator->view(),
                                  AppShellServices{
                                      .connectionChecker = m_globals->connectionChecker,
                                      .connectivity = m_globals->noInternet,
                                      .pendingOrders = m_globals->pendingOrders,
                                      .updates = m_globals->updates,
                                      .session = m_globals->session,
                                      .orders = [registry]() -> OrdersRepository & { return registry->ref<OrdersRepository>(); },
                                      .activity = &m_globals->saleActivity,
                                      .showWaitingOrders =
                                          [registry](QWidget *over) {
                                              launchTask(WaitingOrdersDialog::show(over, registry->ref<OrdersRepository>()));
                                          },
                                  },
                                  m_window.get());
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    m_closeGuard = new AppCloseGuard(m_window.get(), m_globals->saleActivity);

    // Sign-in and sign-out change the session together with the route.
    connect(m_navigator.get(), &AppNavigator::currentRouteChanged, m_shell, &AppShellOverlay::refreshSession);
    // Opened last, after the connection above, so that the shell's session refresh already follows
    // this first route change.
    m_navigator->removeAllAndOpen(AppRoutes::splash);
}

// Ends at once when no order is being placed, otherwise after the placement or the limit. For
// example, an order done after 3 s ends the process then, one that hangs ends it after 10 s, and a
// second request in between does not wait for either.
void MyApp::endOnRequest(const QString &reason)
{
    // Takes a QPointer because it can run after a wait, when this object may already be gone; it
    // then does nothing. Otherwise the window is closed before the event loop is told to quit.
    auto finish = [](QPointer<MyApp> self) {
        if (!self)
            return;
        if (self->m_closeGuard)
            self->m_closeGuard->closeNow();
        // A dialog left open would keep the event loop going after the main window closed.
        QCoreApplication::quit();
    };
    if (m_ending) {
        qCWarning(lcApp).noquote() << "Asked again to end (" << reason << "): ending now";
        finish(this);
        return;
    }
    // Nothing sets this back to false: from here on the ending is decided, and any further request
    // takes the branch above.
    m_ending = true;
    SaleActivity &activity = m_globals->saleActivity;
    if (!activity.isBusy()) {
        qCWarning(lcApp).noquote() << "Ending on" << reason;
        finish(this);
        return;
    }
    qCWarning(lcApp).noquote() << "Ending on" << reason << "once the order being placed has printed (at most"
                  << placementLimit.count() << "s)";
    // The lambda captures nothing and gets its values as parameters, which are copied into the
    // coroutine's frame. Captures would live in the temporary lambda object, which is gone once
    // this statement ends, while the coroutine may still be waiting.
    launchTask([](QPointer<MyApp> self, SaleActivity *activity, auto finish) -> QCoro::Task<void> {
        const bool idle = co_await activity->waitUntilIdle(placementLimit);
        // False means the limit ran out with the order still in work. The process ends all the
        // same; only the warning differs.
        if (!idle)
            qCWarning(lcApp) << "Ending while an order is still being placed: its journal row is queued again at the next start";
        finish(self);
    }(QPointer<MyApp>(this), &activity, finish));
}

// Blocks its caller until the placement is done or the limit has passed. The nested loop keeps
// delivering events, which the placement needs in order to go on.
void MyApp::finishPlacementNow()
{
    SaleActivity &activity = m_globals->saleActivity;
    // Without this return an idle application would wait the whole limit, as no change might come
    // to end the loop.
    if (!activity.isBusy())
        return;
    qCWarning(lcApp) << "The session is ending: waiting for the order being placed";
    QEventLoop loop;
    // A change alone does not mean the placement is over, so the state is asked again. With `loop`
    // as the context object, the connection goes when the loop is destroyed and the captured
    // references are not used after that.
    connect(&activity, &SaleActivity::changed, &loop, [&loop, &activity] {
        if (!activity.isBusy())
            loop.quit();
    });
    // The loop is the context here as well: if the placement ends early, the timer no longer fires
    // on a loop that has gone.
    QTimer::singleShot(placementLimit, &loop, &QEventLoop::quit);
    loop.exec();
}

// Deleting the window also deletes the shell and the close guard, so `m_shell` and `m_closeGuard`
// must not be used after the reset.
MyApp::~MyApp()
{
    // The window and its pages go before the services they use.
    m_window.reset();
    // Cleared while the globals still exist, because the source set in the constructor points at
    // them.
    AuditTrail::setActorSource({});
    // The root is withdrawn only if it is still this object's navigator; one set by someone else
    // since then stays in place.
    if (AppNavigator::root() == m_navigator.get())
        AppNavigator::setRoot(nullptr);
}
