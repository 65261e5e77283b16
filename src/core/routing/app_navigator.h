#pragma once

#include "core/routing/route_settings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QStackedWidget;
class QWidget;

// The navigator of the window: a stack of routes whose pages live in a QStackedWidget, the top one
// shown. Pages are built from the route table when opened and deleted when their route is removed.
// One navigator is the root of the process (see root()), for code that has no screen at hand.
class AppNavigator : public QObject
{
    Q_OBJECT
public:
    explicit AppNavigator(RouteTable routes, QObject *parent = nullptr);
    ~AppNavigator() override;

    // The widget to put in the window: the page stack with room above it for transient popups.
    QWidget *view() const { return m_view; }
    // Where transient popups go: above the pages, below the window's shell layers.
    QWidget *overlayHost() const { return m_view; }
    QStackedWidget *stack() const { return m_stack; }

    // Replaces the top route (or opens the first one). Throws std::invalid_argument for an unknown route.
    void replace(const QString &route, std::any arguments = {});
    // Removes every route, then opens this one.
    void removeAllAndOpen(const QString &route, std::any arguments = {});

    QString currentRoute() const;
    QWidget *currentPage() const;
    // Route names from the bottom to the top.
    QStringList routeStack() const;
    bool hasRoute(const QString &route) const { return m_routes.contains(route); }

    // The root navigator of the process, or null before one is set (or after it is gone).
    static AppNavigator *root();
    static void setRoot(AppNavigator *navigator);

signals:
    void currentRouteChanged(const QString &route);

private:
    struct Entry
    {
        QString name;
        QPointer<QWidget> page;
    };

    QWidget *build(const QString &route, std::any arguments);
    void open(Entry entry);
    void discard(Entry entry);

    RouteTable m_routes;
    QPointer<QWidget> m_view;
    QStackedWidget *m_stack;
    QList<Entry> m_entries;
};
