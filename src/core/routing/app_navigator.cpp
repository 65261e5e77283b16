/*
 * Keeps a stack of named routes, each with a page in a QStackedWidget, and shows the last one.
 * replace() and removeAllAndOpen() take the same path: build() makes the page from the route
 * table, discard() drops what has to go, and open() shows the new page and signals its route. One
 * navigator can be made the process-wide root through setRoot(); the constructor does not do this.
 */
#include "core/routing/app_navigator.h"

#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <stdexcept>

namespace {
QPointer<AppNavigator> &rootRef()
{
    // The guarded pointer turns null when the navigator is destroyed, so root() gives null and not
    // a dangling pointer.
    static QPointer<AppNavigator> navigator;
    return navigator;
}
} // namespace

AppNavigator::AppNavigator(RouteTable routes, QObject *parent)
    : QObject(parent), m_routes(std::move(routes)), m_view(new QWidget), m_stack(new QStackedWidget(m_view))
{
    m_view->setObjectName(QStringLiteral("appNavigator"));
    m_stack->setObjectName(QStringLiteral("appNavigatorPages"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}

AppNavigator::~AppNavigator()
{
    if (rootRef() == this)
        rootRef() = nullptr;
    // The view belongs to whoever embedded it; an unembedded one goes with the navigator.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

void AppNavigator::replace(const QString &route, std::any arguments)
{
    // Built first: an unknown route throws here and leaves the current page and the stack as they
    // were.
    QWidget *page = build(route, std::move(arguments));
    if (!m_entries.isEmpty())
        discard(m_entries.takeLast());
    open({route, page});
}

void AppNavigator::removeAllAndOpen(const QString &route, std::any arguments)
{
    QWidget *page = build(route, std::move(arguments));
    while (!m_entries.isEmpty())
        discard(m_entries.takeLast());
    open({route, page});
}

QString AppNavigator::currentRoute() const
{
    return m_entries.isEmpty() ? QString() : m_entries.constLast().name;
}

QWidget *AppNavigator::currentPage() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.constLast().page.data();
}

QStringList AppNavigator::routeStack() const
{
    QStringList names;
    for (const Entry &entry : m_entries)
        names.append(entry.name);
    return names;
}

AppNavigator *AppNavigator::root()
{
    return rootRef().data();
}

void AppNavigator::setRoot(AppNavigator *navigator)
{
    rootRef() = navigator;
}

QWidget *AppNavigator::build(const QString &route, std::any arguments)
{
    const auto builder = m_routes.constFind(route);
    if (builder == m_routes.constEnd())
        throw std::invalid_argument("AppNavigator: unknown route " + route.toStdString());
    // A route with an empty builder, or one whose builder returns null, gets a blank page, so
    // open() has a widget to show.
    QWidget *page = (*builder) ? (*builder)(RouteSettings{route, std::move(arguments)}) : nullptr;
    if (!page)
        page = new QWidget;
    page->setProperty("route", route);
    return page;
}

void AppNavigator::open(Entry entry)
{
    m_stack->addWidget(entry.page);
    m_stack->setCurrentWidget(entry.page);
    m_entries.append(entry);
    // Transient popups stay above the new page.
    for (QObject *child : m_view->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget != m_stack)
            widget->raise();
    }
    // Emitted last, so slots already see the new page through currentRoute() and currentPage().
    emit currentRouteChanged(entry.name);
}

void AppNavigator::discard(Entry entry)
{
    if (!entry.page)
        return;
    // removeWidget() doesn't delete the page, which stays a child of the stack widget until the
    // deletion below.
    m_stack->removeWidget(entry.page);
    entry.page->hide();
    // The page may be the one asking to leave, from inside its own handler.
    entry.page->deleteLater();
}
