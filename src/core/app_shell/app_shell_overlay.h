#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppUpdateController;
class AppUpdateOverlay;
class AuthSessionHolder;
class ConnectionChecker;
class ConnectivityMonitor;
class NoInternetBanner;
class NoInternetController;
class OfflineSessionMarker;
class OrdersRepository;
class PendingOrdersSyncController;
class PendingOrdersSyncNotification;
class SaleActivity;

// What the shell listens to and acts on; all of it outlives the shell.
struct AppShellServices
{
    ConnectionChecker &connectionChecker;
    NoInternetController &connectivity;
    PendingOrdersSyncController &pendingOrders;
    AppUpdateController &updates;
    AuthSessionHolder &session;
    // Resolved when first needed, so the orders stack is built only when there is something to do.
    std::function<OrdersRepository &()> orders;
    // The online sign-in of an offline session waits for a placement it would cut short; may be none.
    SaleActivity *activity = nullptr;
    // Opens the waiting-orders list over a widget; none hides nothing but does nothing.
    std::function<void(QWidget *over)> showWaitingOrders{};
};

// The layer around every page: the offline banner while the connection is down, the pending-orders
// notification while orders wait and the connection is up, and the update overlay around it all.
// It runs the connectivity monitor for as long as it exists.
class AppShellOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int bannerBottomMargin = 20;
    static constexpr int notificationMargin = 16;
    // Clear of the optional update card, which sits in the same corner.
    static constexpr int notificationBottomWithUpdate = 140;

    AppShellOverlay(QWidget *page, AppShellServices services, QWidget *parent = nullptr);
    ~AppShellOverlay() override;

    QWidget *page() const { return m_page; }
    NoInternetBanner *banner() const { return m_banner; }
    PendingOrdersSyncNotification *notification() const { return m_notification; }
    AppUpdateOverlay *updateOverlay() const { return m_updateOverlay; }
    ConnectivityMonitor *monitor() const { return m_monitor; }
    OfflineSessionMarker *offlineMarker() const { return m_offlineMarker; }

    // The session may have changed (a route was opened): shows or hides the offline-session marker
    // and recounts the waiting orders.
    void refreshSession();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onConnectivityChanged(bool connected);
    void promptPendingOrders();
    void runSync();
    void refreshLayers();
    void placeLayers();
    QCoro::Task<> recountWaitingOrders();
    // In an offline session, when the connection is back: offers to sign in online.
    QCoro::Task<> offerOnlineSignIn();

    AppShellServices m_services;
    QWidget *m_page;
    QWidget *m_layers;
    NoInternetBanner *m_banner;
    PendingOrdersSyncNotification *m_notification;
    AppUpdateOverlay *m_updateOverlay;
    ConnectivityMonitor *m_monitor;
    OfflineSessionMarker *m_offlineMarker;
    bool m_onlineSignInOffered = false; // the prompt is open
};
