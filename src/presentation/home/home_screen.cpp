/*
 * Builds the main screen and ties its controllers to what is shown. Menu state picks a page of the
 * status stack, feeds the sale activity and refreshes the sidebar, while the chosen destination
 * decides whether the workspace or a panel fills the feature area. Sidebar signals and keyboard
 * shortcuts lead to the same methods. The sidebar is fed with a whole new model built from the
 * screen's state, so a change to anything it shows must be followed by refreshSidebar. The
 * constructor has to create the workspace, sidebar and key scope before relayout, which uses them
 * all.
 */
#include "presentation/home/home_screen.h"

#include "core/app_shell/leave_guard.h"
#include "core/config/app_settings.h"
#include "core/config/app_version.h"
#include "core/localization/s.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/session/auth_session_holder.h"
#include "core/session/sale_activity.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/launch_task.h"
#include "core/widgets/app_alert.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/pos_key_scope.h"
#include "core/widgets/status_popup.h"
#include "presentation/auth/auth_logout_handler.h"
#include "presentation/auth/widget_auth_logout_ui.h"
#include "presentation/call_center/call_center_cubit.h"
#include "presentation/home/order_sidebar.h"
#include "presentation/order/menu_cubit.h"
#include "presentation/order/order_workspace.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

// m_deps is declared first and so initialised first; the members after it read m_deps, because
// deps has been moved from by then.
HomeScreen::HomeScreen(HomeScreenDeps deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_session(m_deps.session), m_cubit(m_deps.menu)
{
    setObjectName(QStringLiteral("homeScreen"));
    // As a child, the controller is still alive during the destructor's body and is deleted with
    // the remaining children afterwards.
    m_cubit->setParent(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // onState picks pages by index, so the order of the addWidget calls on this stack must match
    // the numbers used there.
    m_statusStack = new QStackedWidget(this);
    outer->addWidget(m_statusStack);

    // 0: loading
    auto *loadingPage = new QWidget(m_statusStack);
    auto *loadingLayout = new QVBoxLayout(loadingPage);
    auto *spinner = new AppLoading(std::nullopt, loadingPage);
    spinner->setObjectName(QStringLiteral("homeLoading"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_statusStack->addWidget(loadingPage);

    // 1: failure, with a retry
    auto *failurePage = new QWidget(m_statusStack);
    auto *failureLayout = new QVBoxLayout(failurePage);
    failureLayout->addStretch(1);
    m_errorLabel = new QLabel(failurePage);
    m_errorLabel->setObjectName(QStringLiteral("homeError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    failureLayout->addWidget(m_errorLabel);
    // The retry callback holds a QPointer, which turns null when the controller is deleted, so it
    // then does nothing.
    QPointer<MenuCubit> cubit = m_cubit;
    auto *retry = new AppButton(QStringLiteral("Retry"), [cubit] {
        if (cubit)
            launchTask(cubit->loadMenuCatalog());
    });
    retry->setObjectName(QStringLiteral("homeRetry"));
    failureLayout->addWidget(retry, 0, Qt::AlignCenter);
    failureLayout->addStretch(1);
    m_statusStack->addWidget(failurePage);

    // 2: the sidebar and the feature area
    m_main = new QWidget(m_statusStack);
    auto *mainLayout = new QHBoxLayout(m_main);
    mainLayout->setSpacing(14);
    m_sidebar = new OrderSidebar(m_main);
    mainLayout->addWidget(m_sidebar);
    m_featureArea = new QWidget(m_main);
    m_featureArea->setObjectName(QStringLiteral("homeFeatureArea"));
    auto *featureLayout = new QGridLayout(m_featureArea);
    featureLayout->setContentsMargins(0, 0, 0, 0);
    // The workspace and the destination panel share grid cell (0, 0). showPanel hides the
    // workspace instead of deleting it, so its widgets survive while a panel is up.
    m_workspace = new OrderWorkspace(*m_cubit, m_deps.workspace, m_featureArea);
    featureLayout->addWidget(m_workspace, 0, 0);
    mainLayout->addWidget(m_featureArea, 1);
    m_statusStack->addWidget(m_main);

    // 3: nothing
    m_statusStack->addWidget(new QWidget(m_statusStack));

    connect(m_sidebar, &OrderSidebar::destinationSelected, this, &HomeScreen::selectDestination);
    connect(m_sidebar, &OrderSidebar::collapseToggleRequested, this, &HomeScreen::toggleCollapsed);
    connect(m_sidebar, &OrderSidebar::logoutRequested, this, &HomeScreen::logout);
    connect(m_cubit, &MenuCubit::stateChanged, this, &HomeScreen::onState);
    if (CallCenterCubit *callCenter = m_deps.callCenter) {
        callCenter->setParent(this);
        connect(callCenter, &CallCenterCubit::stateChanged, this, &HomeScreen::onCallCenterState);
    }

    m_logoutUi = new WidgetAuthLogoutUi(this);
    m_keys = new PosKeyScope(this);

    relayout();
    // The signal reports later changes only, so the state the controller already has is applied by
    // hand. The load starts last, once the slots are connected and the pages exist.
    onState(m_cubit->state());
    launchTask(m_cubit->loadMenuCatalog());
}

// The order counts: the call center closes first, then the panel and workspace go, and the
// controllers, being children, are deleted by the base class after this body.
HomeScreen::~HomeScreen()
{
    // Nothing the call center finishes from here on reaches a screen being taken down.
    if (m_deps.callCenter)
        m_deps.callCenter->close();
    // Panels and the workspace read the controller: take them down before it goes.
    delete m_panel;
    delete m_workspace;
    // The activity outlives the screen, so it is set back to an empty, idle cart; otherwise it
    // would keep the last values onState gave it.
    if (m_deps.activity)
        m_deps.activity->setCart(0, false);
}

void HomeScreen::onState(const MenuState &state)
{
    switch (state.status) {
    case RequestStatus::init:
    case RequestStatus::loading: m_statusStack->setCurrentIndex(0); break;
    case RequestStatus::failure:
    case RequestStatus::noInternet:
        // A missing message and an empty one both lead to the fallback text, so the failure page
        // always says something.
        m_errorLabel->setText(state.errorMessage.value_or(QString()).isEmpty() ? QStringLiteral("Unable to load menu")
                                                                                : *state.errorMessage);
        m_statusStack->setCurrentIndex(1);
        break;
    // Success without a catalog has nothing to sell from, so the blank page 3 is shown instead of
    // the workspace.
    case RequestStatus::success: m_statusStack->setCurrentIndex(state.catalog ? 2 : 3); break;
    }
    if (m_deps.activity)
        m_deps.activity->setCart(static_cast<int>(state.cart.size()), state.isCartBusy());
    refreshSidebar();
}

// A later state may carry the same notice again, for instance when just the count changed. The
// sequence number becomes the id by which announceCallCenterNotice drops such a repeat.
void HomeScreen::onCallCenterState(const CallCenterState &state)
{
    setCallCenterPendingCount(state.pendingCount());
    if (!state.notice)
        return;
    HomeCallCenterNotice notice;
    notice.id = QString::number(state.notice->sequence);
    notice.reference = state.notice->reference;
    switch (state.notice->kind) {
    case CallCenterNoticeKind::arrived: notice.kind = HomeCallCenterNotice::Kind::arrived; break;
    case CallCenterNoticeKind::updated: notice.kind = HomeCallCenterNotice::Kind::updated; break;
    case CallCenterNoticeKind::moved: notice.kind = HomeCallCenterNotice::Kind::moved; break;
    case CallCenterNoticeKind::cancelled: notice.kind = HomeCallCenterNotice::Kind::cancelled; break;
    }
    announceCallCenterNotice(notice);
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void HomeScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        refreshSidebar();
    QWidget::changeEvent(event);
}

void HomeScreen::relayout()
{
    // Assigned in place, because the panel's context refers to this very object.
    m_layout = OrderLayout::fromSize(width(), height());
    const int padding = static_cast<int>(m_layout.outerPadding());
    m_main->layout()->setContentsMargins(padding, padding, padding, padding);
    m_workspace->setOrderLayout(m_layout);
    // m_panelHooks keeps its functions after a panel is deleted, so m_panel is tested first: the
    // QPointer is null by then and the stale hook isn't called.
    if (m_panel && m_panelHooks.setOrderLayout)
        m_panelHooks.setOrderLayout(m_layout);
    refreshSidebar();
    rebindKeys();
}

void HomeScreen::refreshSidebar()
{
    const MenuState &state = m_cubit->state();
    OrderSidebarModel model;
    model.layout = m_layout;
    const auto &login = m_session.login();
    model.userName = login && !login->user.name.isEmpty() ? login->user.name : QStringLiteral("User");
    model.avatarUrl = m_deps.settings.avatarUrl;
    model.branchName = m_session.branchDisplayName();
    model.versionText = QString(QStringLiteral("v") + (AppVersion::isInitialized() ? AppVersion::current() : QString()));
    model.destination = m_destination;
    // A narrow window forces the collapsed form without touching m_collapsedByUser, so the user's
    // own choice comes back once the window is wide again.
    model.collapsed = m_collapsedByUser || !m_layout.isWide();
    model.savedDot = !state.heldOrders.isEmpty();
    model.heldDot = !state.onHoldOrders.isEmpty();
    model.callCenterCount = m_callCenterCount;
    model.showCollapseToggle = m_layout.isWide();
    m_sidebar->setModel(model);
}

// Runs on each resize, but Ctrl+0 is the one binding that depends on the width, so the set is
// replaced only when wide flips. m_keysBound lets the first call through, when m_boundWide doesn't
// yet describe any bindings.
void HomeScreen::rebindKeys()
{
    const bool wide = m_layout.isWide();
    if (m_keysBound && wide == m_boundWide)
        return;
    m_keysBound = true;
    m_boundWide = wide;
    QList<PosKeyScope::Binding> bindings;
    const QList<HomeDestination> &all = homeDestinationsByShortcut();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const HomeDestination destination = all.at(i);
        // Qt's digit keys are consecutive: index 0 gives Key_1 and index 7 gives Key_8. A tenth
        // destination would run past Key_9.
        bindings.append({PosShortcut::key(Qt::Key_1 + static_cast<int>(i), homeDestinationKeys(destination), true),
                         [this, destination] { selectDestination(destination); }});
    }
    if (wide)
        bindings.append({PosShortcut::key(Qt::Key_0, QStringLiteral("Ctrl+0"), true), [this] { toggleCollapsed(); }});
    bindings.append({PosShortcut::key(Qt::Key_F12, QStringLiteral("Ctrl+Shift+F12"), true, true), [this] { logout(); }});
    m_keys->setBindings(bindings);
}

void HomeScreen::selectDestination(HomeDestination destination)
{
    if (destination == m_destination)
        return;
    // Focus is dropped while the old widgets still exist, so their focus-out handling runs before
    // showPanel hides or deletes them.
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    // Set before the two calls below, which both read it.
    m_destination = destination;
    showPanel();
    refreshSidebar();
}

// Makes the feature area match m_destination. The old panel is deleted on the spot, so a panel
// that calls goToOrder is gone before the call returns and must not touch its own members
// afterwards.
void HomeScreen::showPanel()
{
    const bool order = m_destination == HomeDestination::order;
    m_workspace->setActive(order);
    m_workspace->setVisible(order);
    if (order) {
        delete m_panel;
        m_panelDestination.reset();
        return;
    }
    // A panel may show the next destination itself (the two parked-order lists share one).
    if (m_panel && m_panelHooks.takeOver && m_panelHooks.takeOver(m_destination)) {
        m_panelDestination = m_destination;
        return;
    }
    // The old panel goes before the factory runs, so the two don't exist side by side; deleting it
    // also sets m_panel to null.
    delete m_panel;
    QPointer<HomeScreen> self(this);
    const auto goToOrder = [self] {
        if (self)
            self->selectDestination(HomeDestination::order);
    };
    // The context refers to the screen's own controller and layout, so the panel sees later layout
    // changes through the same reference. create returns a widget even without a factory, which is
    // why the result is used unchecked.
    m_panelHooks = m_deps.panels.create(m_destination, HomePanelContext{*m_cubit, m_layout, goToOrder, m_deps.callCenter});
    QWidget *panel = m_panelHooks.widget;
    // Adding the panel to the layout also makes the feature area its parent.
    static_cast<QGridLayout *>(m_featureArea->layout())->addWidget(panel, 0, 0);
    panel->show();
    m_panel = panel;
    m_panelDestination = m_destination;
}

void HomeScreen::toggleCollapsed()
{
    // Ctrl+0 is unbound in a narrow window, but this method is public; the stored choice must not
    // flip while the forced collapse hides the effect.
    if (!m_layout.isWide())
        return;
    m_collapsedByUser = !m_collapsedByUser;
    refreshSidebar();
}

void HomeScreen::setCallCenterPendingCount(int count)
{
    // A negative count is treated as none: -2 becomes 0.
    count = std::max(0, count);
    if (count == m_callCenterCount)
        return;
    m_callCenterCount = count;
    refreshSidebar();
}

void HomeScreen::announceCallCenterNotice(const HomeCallCenterNotice &notice)
{
    // m_lastNoticeId starts empty, so the first notice is announced whatever its id. Ids 4, 4, 5
    // give two popups.
    if (m_lastNoticeId == notice.id)
        return;
    m_lastNoticeId = notice.id;
    QString text;
    switch (notice.kind) {
    case HomeCallCenterNotice::Kind::arrived:
        QApplication::beep();
        text = S::callCenterNewOrder(notice.reference);
        break;
    case HomeCallCenterNotice::Kind::updated: text = S::callCenterUpdatedOrder(notice.reference); break;
    case HomeCallCenterNotice::Kind::moved: text = S::callCenterMovedOrder(notice.reference); break;
    case HomeCallCenterNotice::Kind::cancelled: text = S::callCenterCancelledOrder(notice.reference); break;
    }
    StatusPopup::show(text, this);
}

// Starts the sign-out and returns without waiting for it. m_logoutRunning drops further requests,
// such as a repeated shortcut, until the coroutine ends.
void HomeScreen::logout()
{
    if (m_logoutRunning)
        return;
    m_logoutRunning = true;
    QPointer<HomeScreen> self(this);
    // The lambda captures nothing, since it is gone once logout returns while the coroutine may
    // still be suspended. Parameters are moved into the coroutine's frame, so the pointers and the
    // shared handler last across each co_await.
    auto run = [](QPointer<HomeScreen> self, std::shared_ptr<AuthLogoutHandler> handler,
                  QPointer<AuthLogoutUi> ui, SaleActivity *activity) -> QCoro::Task<void> {
        try {
            // A placement still printing its tickets finishes first (or the cashier leaves anyway).
            bool mayLeave = true;
            if (activity)
                mayLeave = co_await LeaveGuard::waitForSale(self.data(), *activity);
            // The screen may have been deleted during the wait; self is null then and the sign-out
            // isn't started.
            if (self && mayLeave)
                co_await handler->confirmAndLogout(ui.data());
        } catch (...) {
            // Nothing awaits this task, so a failure has to be logged here or it would go
            // unnoticed.
            logFailure(lcApp, "Sign-out from the home screen", std::current_exception());
        }
        // Placed after the try block, so a refused, failed or completed attempt each makes the
        // next one possible.
        if (self)
            self->m_logoutRunning = false;
    };
    // A QCoro task starts running at once and carries on when the returned object is dropped.
    run(self, m_deps.logout, QPointer<AuthLogoutUi>(m_logoutUi), m_deps.activity);
}
