/*
 * Copies the checker's reachability into the controller: run() sets the first probe's result
 * itself, then forwards statusChanged. start() begins with stop(), so a restart outdates a run
 * that is still waiting.
 */
#include "core/network/connectivity_monitor.h"

#include "core/no_internet/no_internet_controller.h"

#include <QPointer>

ConnectivityMonitor::ConnectivityMonitor(ConnectionChecker &checker, NoInternetController &controller,
                                         QObject *parent)
    : QObject(parent), m_checker(checker), m_controller(controller)
{
}

ConnectivityMonitor::~ConnectivityMonitor()
{
    stop();
}

void ConnectivityMonitor::start()
{
    stop();
    run(m_generation);
}

void ConnectivityMonitor::stop()
{
    // A start still waiting for its first probe must not subscribe afterwards.
    ++m_generation;
    disconnect(m_statusConnection);
    m_subscription.cancel();
}

QCoro::Task<> ConnectivityMonitor::run(quint64 generation)
{
    QPointer<ConnectivityMonitor> self(this);
    const bool connected = co_await m_checker.hasInternetAccess();
    if (!self || generation != m_generation)
        co_return;
    m_controller.setConnected(connected);
    // Connected before listen(), which starts a probe at once. The checker has already stored the
    // first result and signals only changes from it, which is why that result is set directly
    // above.
    m_statusConnection = connect(&m_checker, &ConnectionChecker::statusChanged, this, [this](ConnectionStatus status) {
        m_controller.setConnected(status == ConnectionStatus::connected);
    });
    m_subscription = m_checker.listen();
}
