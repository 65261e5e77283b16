#include "core/app_shell/app_shell_overlay.h"

#include "core/app_shell/app_update_overlay.h"
#include "core/app_shell/no_internet_banner.h"
#include "core/app_shell/pending_orders_sync_notification.h"
#include "core/app_update/app_update_controller.h"
#include "core/network/connectivity_monitor.h"
#include "core/no_internet/no_internet_controller.h"
#include "core/pending_orders/pending_orders_sync_controller.h"
#include "core/session/auth_session_holder.h"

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
        m_onResize();
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

AppShellOverlay::AppShellOverlay(QWidget *page, AppShellServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_page(page ? page : new QWidget)
{
    setObjectName(QStringLiteral("appShell"));
    m_layers = new LayerHost([this] { placeLayers(); }, nullptr);
    m_layers->setObjectName(QStringLiteral("appShellLayers"));
    m_page->setParent(m_layers);
    m_banner = new NoInternetBanner(m_layers);
    m_notification = new PendingOrdersSyncNotification(m_layers);
    m_updateOverlay = new AppUpdateOverlay(m_layers, m_services.updates, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_updateOverlay);

    connect(m_notification, &PendingOrdersSyncNotification::dismissRequested, &m_services.pendingOrders,
            &PendingOrdersSyncController::dismiss);
    connect(m_notification, &PendingOrdersSyncNotification::syncRequested, this, &AppShellOverlay::runSync);
    connect(&m_services.connectivity, &NoInternetController::connectedChanged, this,
            &AppShellOverlay::onConnectivityChanged);
    connect(&m_services.pendingOrders, &PendingOrdersSyncController::changed, this, &AppShellOverlay::refreshLayers);
    connect(&m_services.updates, &AppUpdateController::changed, this, &AppShellOverlay::refreshLayers);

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
    if (connected)
        promptPendingOrders();
    else
        m_services.pendingOrders.hideForOffline();
}

void AppShellOverlay::promptPendingOrders()
{
    // Only a signed-in terminal is offered its queue.
    if (!m_services.session.login() || !m_services.orders)
        return;
    m_services.pendingOrders.promptPending(m_services.orders(), true);
}

void AppShellOverlay::runSync()
{
    if (!m_services.orders || m_services.pendingOrders.state().syncing)
        return;
    m_services.pendingOrders.sync(m_services.orders());
}

void AppShellOverlay::refreshLayers()
{
    const bool connected = m_services.connectivity.isConnected();
    const PendingOrdersSyncState &pending = m_services.pendingOrders.state();
    m_banner->setVisible(!connected);
    m_notification->setState(pending.pendingCount, pending.syncing, pending.errorMessage);
    m_notification->setVisible(pending.visible && connected);
    placeLayers();
}

void AppShellOverlay::placeLayers()
{
    m_page->setGeometry(m_layers->rect());
    const int height = m_layers->height();
    m_banner->adjustSize();
    m_banner->move((m_layers->width() - m_banner->width()) / 2, height - bannerBottomMargin - m_banner->height());
    const bool updateNotice = m_services.updates.requiredUpdate() || m_services.updates.optionalUpdate();
    const int bottom = updateNotice ? notificationBottomWithUpdate : notificationMargin;
    m_notification->adjustSize();
    // The left edge in both directions, like the update card it must stay clear of.
    m_notification->move(notificationMargin, height - bottom - m_notification->height());
    m_banner->raise();
    m_notification->raise();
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
