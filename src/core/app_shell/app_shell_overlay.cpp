/*
 * Stacks the banner, the sync notification and the offline marker over the page, inside the update
 * overlay. Signals from the connectivity, pending-orders and update controllers lead to
 * refreshLayers, which sets visibility and then calls placeLayers for the geometry. When the
 * connection returns, an offline session is offered an online sign-in, while a signed-in one is
 * prompted about its queue. The coroutines can outlast this widget, so they check a QPointer after
 * each wait before touching members.
 */
#include "core/app_shell/app_shell_overlay.h"

#include "core/app_shell/app_update_overlay.h"
#include "core/app_shell/leave_guard.h"
#include "core/app_shell/no_internet_banner.h"
#include "core/app_shell/offline_session_marker.h"
#include "core/app_shell/pending_orders_sync_notification.h"
#include "core/app_update/app_update_controller.h"
#include "core/logging/audit_trail.h"
#include "core/network/connectivity_monitor.h"
#include "core/no_internet/no_internet_controller.h"
#include "core/pending_orders/pending_orders_sync_controller.h"
#include "core/localization/s.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_routes.h"
#include "core/routing/login_prefill.h"
#include "core/session/auth_session_holder.h"
#include "core/widgets/app_alert.h"
#include "domain/repositories/orders_repository.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

// Keeps the page filling the layer and the floating layers where they belong when it is resized.
class LayerHost : public QWidget
{
public:
    LayerHost(std::function<void()> onResize, QWidget *parent) : QWidget(parent), m_onResize(std::move(onResize)) {}

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Runs after the base handler, when the layer already has its new size for the callback to
        // read.
        m_onResize();
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

// A null page is replaced by an empty widget, so the rest of the class can use m_page without
// checking. The page is then made a child of the layer, which owns it from there on.
AppShellOverlay::AppShellOverlay(QWidget *page, AppShellServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_page(page ? page : new QWidget)
{
    setObjectName(QStringLiteral("appShell"));
    // The callback uses the page, banner, notification and marker, so they must all be created
    // before the first resize reaches this layer.
    m_layers = new LayerHost([this] { placeLayers(); }, nullptr);
    m_layers->setObjectName(QStringLiteral("appShellLayers"));
    m_page->setParent(m_layers);
    m_banner = new NoInternetBanner(m_layers);
    m_notification = new PendingOrdersSyncNotification(m_layers);
    m_offlineMarker = new OfflineSessionMarker(m_layers);
    m_offlineMarker->hide();
    m_updateOverlay = new AppUpdateOverlay(m_layers, m_services.updates, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_updateOverlay);

    connect(m_notification, &PendingOrdersSyncNotification::dismissRequested, &m_services.pendingOrders,
            &PendingOrdersSyncController::dismiss);
    connect(m_notification, &PendingOrdersSyncNotification::syncRequested, this, &AppShellOverlay::runSync);
    connect(m_notification, &PendingOrdersSyncNotification::viewRequested, this, [this] {
        if (m_services.showWaitingOrders)
            m_services.showWaitingOrders(this);
    });
    connect(&m_services.connectivity, &NoInternetController::connectedChanged, this,
            &AppShellOverlay::onConnectivityChanged);
    connect(&m_services.pendingOrders, &PendingOrdersSyncController::changed, this, &AppShellOverlay::refreshLayers);
    // The waiting count is shown by the offline marker, so a newly queued order needs a recount
    // just in an offline session.
    connect(&m_services.pendingOrders, &PendingOrdersSyncController::queued, this, [this] {
        if (m_services.session.isOfflineSession())
            recountWaitingOrders();
    });
    connect(&m_services.updates, &AppUpdateController::changed, this, &AppShellOverlay::refreshLayers);

    // Started after the connections above, so a change reported straight away is not missed;
    // refreshLayers then shows the state as it stands.
    m_monitor = new ConnectivityMonitor(m_services.connectionChecker, m_services.connectivity, this);
    m_monitor->start();
    refreshLayers();
}

AppShellOverlay::~AppShellOverlay()
{
    // Listeners go with this object; the monitor must stop before the checker is left alone.
    m_monitor->stop();
}

void AppShellOverlay::onConnectivityChanged(bool connected)
{
    refreshLayers();
    // The offline session is tested first because its queue cannot be uploaded: it gets the
    // sign-in offer, and the queue prompt is left for an ordinary session.
    if (connected && m_services.session.isOfflineSession())
        offerOnlineSignIn();
    else if (connected)
        promptPendingOrders();
    else
        m_services.pendingOrders.hideForOffline();
}

void AppShellOverlay::refreshSession()
{
    refreshLayers();
    if (m_services.session.isOfflineSession())
        recountWaitingOrders();
}

QCoro::Task<> AppShellOverlay::recountWaitingOrders()
{
    if (!m_services.orders)
        co_return;
    // Turns null if the overlay is destroyed while the count is awaited; the frame resumes all the
    // same, and `this` must not be used then.
    const QPointer<AppShellOverlay> self(this);
    int count = 0;
    try {
        count = co_await m_services.orders().pendingOrdersCount();
    } catch (...) {
        logFailure(lcSync, "Counting the queued orders", std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    // Reached after a successful count alone, so a failed one leaves the previous number showing.
    // A new number can change the marker's width, hence the placement that follows.
    m_offlineMarker->setWaitingCount(count);
    placeLayers();
}

QCoro::Task<> AppShellOverlay::offerOnlineSignIn()
{
    if (m_onlineSignInOffered || !m_services.orders)
        co_return;
    // Set before the first co_await, so a connection that drops and returns during the count
    // cannot open a second prompt.
    m_onlineSignInOffered = true;
    const QPointer<AppShellOverlay> self(this);
    // The marker's last known number is the fallback: if the query throws, the prompt still opens
    // with this count.
    int count = m_offlineMarker->waitingCount();
    try {
        count = co_await m_services.orders().pendingOrdersCount();
    } catch (...) {
        logFailure(lcSync, "Counting the queued orders", std::current_exception());
    }
    // The connection may have gone again, or the session ended, while counting.
    if (!self || !m_services.connectivity.isConnected() || !m_services.session.isOfflineSession()) {
        // Released here so that the next return of the connection can make the offer again.
        if (self)
            m_onlineSignInOffered = false;
        co_return;
    }
    // Named first: GCC 12 cannot keep a braced list alive across a co_await.
    QList<AppAlertAction> actions;
    actions.append(AppAlertAction{S::notNow(), {}, false});
    actions.append(AppAlertAction{S::connectionBackSignIn(), {}, true});
    const QString message = S::connectionBackMessage(QString::number(count));
    const std::optional<int> chosen =
        co_await AppAlert::show(this, S::connectionBackTitle(), message, AppAlertType::warning, actions, false);
    if (!self)
        co_return;
    // Cleared whatever the answer was, so someone who declines is asked again at the next
    // reconnection.
    m_onlineSignInOffered = false;
    // The answer is an index into `actions`: 0 is "not now" and 1 is signing in. An empty optional
    // also differs from 1, so closing without a choice counts as declining.
    if (chosen != 1 || !m_services.session.isOfflineSession())
        co_return;
    // Opening the sign-in screen takes the order screen down: not under a placement still printing.
    if (m_services.activity) {
        // A false result keeps the offline session as it is. The session is checked again
        // afterwards because it may have ended during the wait.
        const bool mayLeave = co_await LeaveGuard::waitForSale(this, *m_services.activity);
        if (!self || !mayLeave || !m_services.session.isOfflineSession())
            co_return;
    }
    // The waiting orders go up with the "Sync" prompt once the online sign-in has filled the session.
    const OfflineSignInEntity who = *m_services.session.offlineSignIn();
    AuditTrail::record(QStringLiteral("sign-out"), QStringLiteral("offline session, to sign in online"));
    // `who` is a copy taken before this call, so the login prefill below does not depend on the
    // cleared session.
    m_services.session.clear();
    if (AppNavigator *navigator = AppNavigator::root())
        navigator->removeAllAndOpen(AppRoutes::login, LoginPrefill{who.companyCode, who.username});
}

void AppShellOverlay::promptPendingOrders()
{
    // Only a signed-in terminal is offered its queue; an offline session cannot upload it.
    if (!m_services.session.login() || m_services.session.isOfflineSession() || !m_services.orders)
        return;
    m_services.pendingOrders.promptPending(m_services.orders(), true);
}

// A request is ignored while a sync is already running, so repeated clicks do not start a second
// upload.
void AppShellOverlay::runSync()
{
    if (!m_services.orders || m_services.pendingOrders.state().syncing || m_services.session.isOfflineSession())
        return;
    m_services.pendingOrders.sync(m_services.orders());
}

void AppShellOverlay::refreshLayers()
{
    const bool connected = m_services.connectivity.isConnected();
    const PendingOrdersSyncState &pending = m_services.pendingOrders.state();
    const bool offlineSession = m_services.session.isOfflineSession();
    m_banner->setVisible(!connected);
    m_notification->setState(pending.pendingCount, pending.syncing, pending.errorMessage);
    // Three conditions must hold together: an order prompt that wants to be visible still stays
    // hidden while the connection is down or the session is offline.
    m_notification->setVisible(pending.visible && connected && !offlineSession);
    m_offlineMarker->setVisible(offlineSession);
    placeLayers();
}

// Positions are in the layer's coordinates, and each floating widget is sized to its content
// before its position is worked out from that size.
void AppShellOverlay::placeLayers()
{
    m_page->setGeometry(m_layers->rect());
    const int height = m_layers->height();
    m_banner->adjustSize();
    // In a layer of 1000 by 700, a banner of 300 by 40 lands at x = (1000 - 300) / 2 = 350 and y =
    // 700 - 20 - 40 = 640.
    m_banner->move((m_layers->width() - m_banner->width()) / 2, height - bannerBottomMargin - m_banner->height());
    const bool updateNotice = m_services.updates.requiredUpdate() || m_services.updates.optionalUpdate();
    // A required or an optional update both raise the notification: at 90 high in a layer of 700
    // its top is 700 - 16 - 90 = 594 normally and 700 - 140 - 90 = 470 with an update.
    const int bottom = updateNotice ? notificationBottomWithUpdate : notificationMargin;
    m_notification->adjustSize();
    // The left edge in both directions, like the update card it must stay clear of.
    m_notification->move(notificationMargin, height - bottom - m_notification->height());
    // Centred at the bottom, above the no-internet banner when that shows: the corners hold the sidebar's
    // sign-out and, in Arabic, the cart's "Place Order".
    m_offlineMarker->adjustSize();
    // With a visible banner 40 high in a layer of 700 the marker ends at 700 - 20 - 40 - 8 = 632,
    // which leaves a gap of 8; without the banner it ends at 680.
    const int markerBottom = m_banner->isVisible() ? height - bannerBottomMargin - m_banner->height() - 8
                                                   : height - bannerBottomMargin;
    m_offlineMarker->move((m_layers->width() - m_offlineMarker->width()) / 2, markerBottom - m_offlineMarker->height());
    // The last one raised lies on top, so the marker covers the notification and the notification
    // covers the banner wherever they overlap.
    m_banner->raise();
    m_notification->raise();
    m_offlineMarker->raise();
}

void AppShellOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLayers();
}

void AppShellOverlay::changeEvent(QEvent *event)
{
    // The layers' texts change after this widget hears of it: place them once they have.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        QMetaObject::invokeMethod(this, &AppShellOverlay::placeLayers, Qt::QueuedConnection);
    QWidget::changeEvent(event);
}
