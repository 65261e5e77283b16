#pragma once

#include "core/network/connection_checker.h"

#include <QCoroTask>
#include <QObject>

class NoInternetController;

// Feeds the checker's answers into the process-wide offline flag while the shell is on screen.
class ConnectivityMonitor : public QObject
{
    Q_OBJECT
public:
    ConnectivityMonitor(ConnectionChecker &checker, NoInternetController &controller, QObject *parent = nullptr);
    ~ConnectivityMonitor() override;

    // Probes once, then follows the checker's status stream. Restarting drops the old subscription.
    void start();
    void stop();
    bool isListening() const { return m_subscription.isActive(); }

private:
    QCoro::Task<> run(quint64 generation);

    ConnectionChecker &m_checker;
    NoInternetController &m_controller;
    ConnectionChecker::Subscription m_subscription;
    QMetaObject::Connection m_statusConnection;
    quint64 m_generation = 0;
};
