/*
 * Builds the home screen and the factories for the panels it shows per destination.
 * `buildHomeScreen` creates the order and call center controllers and hands them to the screen
 * with the workspace services and the panel set. A factory runs later with a context from the
 * screen and returns the widget, a hook for layout changes and, where one widget can serve several
 * destinations, a function to switch it. Printing goes through a shared chain that each running
 * print task holds on to. The factories keep the registry by reference, so it must outlive them.
 */
#include "app/home_route.h"

#include "app/service_registry.h"
#include "core/app_shell/no_internet_handler.h"
#include "core/config/app_settings.h"
#include "core/localization/locale_cubit.h"
#include "core/no_internet/no_internet_controller.h"
#include "core/pending_orders/pending_orders_sync_controller.h"
#include "core/session/auth_session_holder.h"
#include "core/session/sale_activity.h"
#include "core/utils/launch_task.h"
#include "data/core/api/api_request_context.h"
#include "domain/repositories/call_center_orders_repository.h"
#include "domain/repositories/auth_repository.h"
#include "domain/repositories/discounts_repository.h"
#include "domain/repositories/held_orders_repository.h"
#include "domain/repositories/local_settings_repository.h"
#include "domain/repositories/menu_repository.h"
#include "domain/repositories/orders_repository.h"
#include "domain/repositories/payment_methods_repository.h"
#include "domain/repositories/printers_repository.h"
#include "presentation/auth/auth_logout_handler.h"
#include "presentation/call_center/call_center_cubit.h"
#include "presentation/call_center/call_center_panel.h"
#include "presentation/held_orders/held_orders_panel.h"
#include "presentation/history/history_panel.h"
#include "presentation/home/feature_page.h"
#include "presentation/home/home_panels.h"
#include "presentation/home/home_screen.h"
#include "presentation/order/menu_cubit.h"
#include "presentation/order/printing/order_receipt_printer.h"
#include "presentation/order/printing/placed_order_printer.h"
#include "presentation/order/printing/qt_installed_printer_service.h"
#include "presentation/reports/reports_workspace.h"
#include "presentation/support/commands_panel.h"
#include "presentation/support/support_links.h"
#include "presentation/support/support_panel.h"
#include "presentation/waiting_orders/waiting_orders_dialog.h"

#include <QPointer>

namespace {

// The printing chain over the installed printers and the kitchen printers' network addresses.
struct PrintingChain
{
    // Members are built in the order they are declared, not in the order written here: `service`
    // must exist before `receipt` is given it, and `receipt` before `placed`. Keep the three
    // declarations below in that order.
    PrintingChain(LocalSettingsRepository &settings, PrintersRepository &printers, AuthSessionHolder &session,
                  const QString &receiptPrinter)
        : receipt(service, {}, receiptPrinter), placed(settings, printers, session, receipt)
    {
    }

    QtInstalledPrinterService service;
    OrderReceiptPrinter receipt;
    PlacedOrderPrinter placed;
};

// The task keeps the chain alive: a print still talking to a kitchen printer may outlive the screen
// that started it.
QCoro::Task<bool> printWith(std::shared_ptr<PrintingChain> chain, PlacedOrderPrintJob job)
{
    // Awaiting here, instead of returning the inner task, keeps this coroutine's frame, and with
    // it its own copy of `chain`, until the print has ended. For the same reason `chain` is a
    // parameter by value and not a reference to the caller's capture.
    const bool printed = co_await chain->placed.print(std::move(job));
    co_return printed;
}

OrderWorkspaceServices workspaceServices(ServiceRegistry &s)
{
    AuthSessionHolder &session = s.ref<AuthSessionHolder>();
    // Each call makes a chain of its own, with the receipt printer name as the settings give it
    // now. The print function below captures the shared pointer, so the chain lives at least as
    // long as that function does.
    auto chain = std::make_shared<PrintingChain>(s.ref<LocalSettingsRepository>(), s.ref<PrintersRepository>(), session,
                                                 s.ref<AppSettings>().receiptPrinter);
    return OrderWorkspaceServices{session,
                                  s.ref<LocaleCubit>(),
                                  s.ref<PaymentMethodsRepository>(),
                                  s.get<DiscountsRepository>(),
                                  s.ref<NoInternetHandler>(),
                                  [chain](PlacedOrderPrintJob job) { return printWith(chain, std::move(job)); },
                                  s.ref<LocalSettingsRepository>(),
                                  &s.ref<SaleActivity>()};
}

// The panel follows the window's size class for as long as it exists.
template<typename Panel>
std::function<void(const OrderLayout &)> layoutHook(QPointer<Panel> panel)
{
    // The hook may be kept longer than the widget lives. The QPointer turns null when the widget
    // is deleted, and a call after that does nothing.
    return [panel](const OrderLayout &layout) {
        if (panel)
            panel->setOrderLayout(layout);
    };
}

// The saved and the held orders share one panel, which only changes the list it shows.
std::optional<StoredOrderKind> parkedKindOf(HomeDestination destination)
{
    // The names do not line up: the destination `held` shows the `saved` kind, while `onHold`
    // shows the kind of the same name.
    if (destination == HomeDestination::held)
        return StoredOrderKind::saved;
    if (destination == HomeDestination::onHold)
        return StoredOrderKind::onHold;
    // No kind means the shared panel cannot show this destination; the switch function in
    // `parkedOrdersPanel` then answers false.
    return std::nullopt;
}

// Builds the panel for one kind and adds a switch function, so the same widget can serve the other
// kind. With the panel open on `held`, a call with `onHold` sets the kind to `onHold` and returns
// true; a call with `reports` finds no kind, changes nothing and returns false.
HomePanel parkedOrdersPanel(const HomePanelContext &context, StoredOrderKind kind)
{
    auto *panel = new HeldOrdersPanel(context.menu, kind, context.goToOrder);
    // The constructor is not given the layout, so the current one is set here; the hook returned
    // below is for the changes that follow.
    panel->setOrderLayout(context.layout);
    QPointer<HeldOrdersPanel> guard(panel);
    return {panel, layoutHook(guard),
            [guard](HomeDestination next) {
                const std::optional<StoredOrderKind> nextKind = parkedKindOf(next);
                // Both cases answer false: the panel has been deleted, or the next destination is
                // not one of the two it can show. The guard must be tested before `setKind` uses
                // it.
                if (!guard || !nextKind)
                    return false;
                guard->setKind(*nextKind);
                return true;
            }};
}

// The counterpart of `printWith` for a single receipt: it calls the receipt printer directly and
// leaves `placed` out. Here too the by-value `chain` stays in the coroutine's frame until the
// print has finished.
QCoro::Task<bool> printReceiptWith(std::shared_ptr<PrintingChain> chain, Qt::LayoutDirection direction,
                                   OrderReceipt receipt)
{
    const bool printed = co_await chain->receipt.printReceipt(direction, std::move(receipt));
    co_return printed;
}

HomePanel historyPanel(ServiceRegistry &s, const HomePanelContext &context)
{
    AuthSessionHolder &session = s.ref<AuthSessionHolder>();
    // This chain is separate from the one the order workspace uses. It is made anew with each
    // history panel, and the print function handed to the panel shares its ownership.
    auto chain = std::make_shared<PrintingChain>(s.ref<LocalSettingsRepository>(), s.ref<PrintersRepository>(), session,
                                                 s.ref<AppSettings>().receiptPrinter);
    auto *panel = new HistoryPanel(
        HistoryPanelDeps{s.ref<OrdersRepository>(), session,
                         [chain](Qt::LayoutDirection direction, OrderReceipt receipt) {
                             return printReceiptWith(chain, direction, std::move(receipt));
                         }},
        context.layout, context.goToOrder);
    // The empty last field means that this panel has no switch function for serving another
    // destination.
    return {panel, layoutHook(QPointer<HistoryPanel>(panel)), {}};
}

} // namespace

// Each call builds a fresh screen with its own two controllers, while the session, the
// repositories and the connectivity state come from the registry and are shared with the rest of
// the process.
QWidget *buildHomeScreen(ServiceRegistry &s, const HomePanels &panels)
{
    AuthSessionHolder &session = s.ref<AuthSessionHolder>();
    // The context holds plain pointers to registry services, so these have to outlive the
    // controller that receives it.
    MenuCubitContext context;
    context.session = &session;
    context.connectivity = &s.ref<NoInternetController>();
    context.pendingSync = &s.ref<PendingOrdersSyncController>();
    auto *menu = new MenuCubit(s.ref<HeldOrdersRepository>(), s.ref<OrdersRepository>(), s.ref<MenuRepository>(), context);
    // The live link gets a new realtime client for each home screen, pointed at the same base
    // address as the API.
    auto *callCenter = new CallCenterCubit(
        s.ref<CallCenterOrdersRepository>(),
        CallCenterLiveLink::over(std::make_shared<CallCenterRealtimeClient>(QUrl(s.ref<AppSettings>().apiBaseUrl))),
        CallCenterCubitContext{&session, &s.ref<ApiRequestContext>()});
    auto *screen = new HomeScreen(HomeScreenDeps{menu, session, s.ref<AppSettings>(), workspaceServices(s), panels,
                                                 std::make_shared<AuthLogoutHandler>(s.ref<AuthRepository>(), session),
                                                 callCenter, &s.ref<SaleActivity>()});
    // Started only once the screen has been built with this controller. The task is launched and
    // not awaited, so the page is returned without waiting for the start to complete.
    launchTask(callCenter->start());
    return screen;
}

// Only registers factories: no widget is created here. Services are looked up inside the lambdas,
// when a panel is built. The two parked-order factories and the commands one need nothing from the
// registry and so do not capture it.
HomePanels homeDestinationPanels(ServiceRegistry &s)
{
    HomePanels panels;
    panels.add(HomeDestination::held, [](const HomePanelContext &c) { return parkedOrdersPanel(c, StoredOrderKind::saved); });
    panels.add(HomeDestination::onHold, [](const HomePanelContext &c) { return parkedOrdersPanel(c, StoredOrderKind::onHold); });
    panels.add(HomeDestination::reports, [&s](const HomePanelContext &c) {
        auto *workspace = new ReportsWorkspace(s.ref<PaymentMethodsRepository>(), s.ref<OrdersRepository>(), c.layout);
        return HomePanel{workspace, layoutHook(QPointer<ReportsWorkspace>(workspace)), {}};
    });
    panels.add(HomeDestination::history, [&s](const HomePanelContext &c) { return historyPanel(s, c); });
    panels.add(HomeDestination::callCenter, [&s](const HomePanelContext &c) {
        // A home screen built without a call-center controller shows the destination's card.
        if (!c.callCenter)
            return HomePanel{new FeaturePage([] { return homeDestinationTitle(HomeDestination::callCenter); }), {}, {}};
        // Past the check above the controller exists. The panel is given a reference to it, the
        // same controller the home screen was built with, and does not create its own.
        auto *panel = new CallCenterPanel(*c.callCenter, {s.ref<AuthSessionHolder>(), &s.ref<NoInternetHandler>()});
        panel->setOrderLayout(c.layout);
        return HomePanel{panel, layoutHook(QPointer<CallCenterPanel>(panel)), {}};
    });
    panels.add(HomeDestination::commands, [](const HomePanelContext &) { return HomePanel{new CommandsPanel, {}, {}}; });
    panels.add(HomeDestination::support, [&s](const HomePanelContext &) {
        // The action below captures this pointer by value. Capturing the local variable by
        // reference would leave the action with a dangling one after the factory returns.
        OrdersRepository *orders = &s.ref<OrdersRepository>();
        SupportPanelActions actions;
        actions.openWaitingOrders = [orders](QWidget *over) { launchTask(WaitingOrdersDialog::show(over, *orders)); };
        // The log path is copied when the panel is built, but the date is asked for on each call:
        // a panel left open past midnight reads the new day's entries.
        actions.todaysActivity = [log = s.ref<AppSettings>().logFilePath()] {
            return AuditTrail::readDay(log, QDate::currentDate());
        };
        return HomePanel{new SupportPanel(SupportLinks::fromSettings(s.ref<AppSettings>()), actions), {}, {}};
    });
    return panels;
}
