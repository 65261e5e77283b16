#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The standard offline prompts: after a failed action, and at start-up, where continuing offline is
// offered when a catalog is stored. One prompt at a time: calls made while one is showing are dropped.
class NoInternetHandler : public QObject
{
    Q_OBJECT
public:
    // Answers whether a catalog is stored locally.
    using CatalogCheck = std::function<QCoro::Task<bool>()>;

    explicit NoInternetHandler(CatalogCheck hasStoredCatalog, QObject *parent = nullptr);

    bool isShowing() const { return m_showing; }

    // "No internet connection" with "Try again". Does nothing while a prompt shows or before the root
    // navigator has a page. Completes when the prompt closes; never throws.
    QCoro::Task<> handleAction(std::function<void()> retry);

    // At start-up: with a stored catalog offers "Continue Offline" and "Try again", without one says
    // offline mode is not available yet and offers "Try again". When `screen` is given and goes away
    // while the catalog is checked, nothing is shown. Completes when the prompt closes; never throws.
    QCoro::Task<> handleBoot(std::function<void()> continueOffline, std::function<void()> retry,
                             QWidget *screen = nullptr);

private:
    static QWidget *rootContext();

    CatalogCheck m_hasStoredCatalog;
    bool m_showing = false;
};
