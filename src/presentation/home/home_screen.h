#pragma once

#include "presentation/home/home_destination.h"
#include "presentation/home/home_panels.h"
#include "presentation/order/order_layout.h"
#include "presentation/order/order_workspace.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

struct AppSettings;
class AuthLogoutHandler;
class AuthSessionHolder;
class AuthLogoutUi;
class CallCenterCubit;
class MenuCubit;
class OrderSidebar;
class PosKeyScope;
class QLabel;
class QStackedWidget;
class SaleActivity;
struct CallCenterState;
class MenuState;

// What the home screen is built with, by the composition root. The controller becomes the screen's
// child; the rest outlives it.
struct HomeScreenDeps
{
    MenuCubit *menu;
    AuthSessionHolder &session;
    const AppSettings &settings;
    OrderWorkspaceServices workspace;
    const HomePanels &panels;
    std::shared_ptr<AuthLogoutHandler> logout;
    // The call-center controller, which becomes the screen's child too; none leaves the tile's count at 0.
    CallCenterCubit *callCenter = nullptr;
    // Sign-out waits for a placement it would cut short; none in tests that need not.
    SaleActivity *activity = nullptr;
};

// A live call-center event as the home screen announces it.
struct HomeCallCenterNotice
{
    enum class Kind { arrived, updated, moved, cancelled };
    QString id;
    Kind kind = Kind::arrived;
    QString reference;
};

// The main screen after sign-in: the navigation sidebar and the feature area, in which the order
// workspace is always alive and one other destination may be shown over it. Owns the order-taking
// controller for as long as it lives.
class HomeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HomeScreen(HomeScreenDeps deps, QWidget *parent = nullptr);
    ~HomeScreen() override;

    MenuCubit &menuCubit() const { return *m_cubit; }
    HomeDestination destination() const { return m_destination; }
    bool isCollapsedByUser() const { return m_collapsedByUser; }
    const OrderLayout &orderLayout() const { return m_layout; }
    OrderSidebar *sidebar() const { return m_sidebar; }
    OrderWorkspace *workspace() const { return m_workspace; }
    // The destination panel shown over the workspace, if any.
    QWidget *destinationPanel() const { return m_panel; }
    PosKeyScope *keyScope() const { return m_keys; }

    void selectDestination(HomeDestination destination);
    void toggleCollapsed();

    // Announces a call-center event: one popup per notice id in a row (a repeat of the last id is
    // ignored); arrivals play the system alert sound first.
    void announceCallCenterNotice(const HomeCallCenterNotice &notice);
    void setCallCenterPendingCount(int count);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onState(const MenuState &state);
    void onCallCenterState(const CallCenterState &state);
    void relayout();
    void refreshSidebar();
    void rebindKeys();
    void showPanel();
    void logout();

    HomeScreenDeps m_deps;
    AuthSessionHolder &m_session;
    MenuCubit *m_cubit;
    QStackedWidget *m_statusStack;
    QLabel *m_errorLabel;
    QWidget *m_main;
    OrderSidebar *m_sidebar;
    QWidget *m_featureArea;
    OrderWorkspace *m_workspace;
    QPointer<QWidget> m_panel;
    HomePanel m_panelHooks;
    std::optional<HomeDestination> m_panelDestination;
    PosKeyScope *m_keys;
    AuthLogoutUi *m_logoutUi;

    OrderLayout m_layout;
    HomeDestination m_destination = HomeDestination::order;
    bool m_collapsedByUser = false;
    bool m_boundWide = false;
    bool m_keysBound = false;
    bool m_logoutRunning = false;
    int m_callCenterCount = 0;
    std::optional<QString> m_lastNoticeId;
};
