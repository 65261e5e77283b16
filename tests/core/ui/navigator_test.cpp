/*
 * Drives AppNavigator with a small route table whose pages keep their arguments, and checks that
 * navigating swaps the current page, reports each new route and disposes of the old pages.
 * Disposal is deferred to the event loop, so it has to be waited for. The static root pointer is
 * tested separately, because it is shared by the whole process.
 */
#include "core/routing/app_navigator.h"
#include "core/routing/app_routes.h"

#include "support/api_test_env.h"
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// Pages that remember the arguments they were opened with.
class ProbePage : public QWidget
{
public:
    // The parameter hides the member of the same name, so the move takes from the parameter and
    // fills the member.
    explicit ProbePage(std::any arguments) : arguments(std::move(arguments)) {}
    std::any arguments;
};

// The lettered routes build a page that records its arguments, while "/empty" has a factory that
// returns null to exercise the navigator's handling of a missing page.
RouteTable probeRoutes()
{
    RouteTable table;
    for (const QString &route : {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")})
        table.insert(route, [](const RouteSettings &settings) { return new ProbePage(settings.arguments); });
    table.insert(QStringLiteral("/empty"), [](const RouteSettings &) -> QWidget * { return nullptr; });
    return table;
}

TEST(AppNavigatorTest, ReplaceAndRemoveAllAndOpenKeepOnePageAliveAndDeleteTheRest)
{
    AppNavigator navigator(probeRoutes());
    auto window = uitest::shownWindow(navigator.view());
    QStringList opened;
    QObject::connect(&navigator, &AppNavigator::currentRouteChanged, [&](const QString &route) { opened.append(route); });

    navigator.replace(QStringLiteral("/a"));
    // QPointer turns null when its widget is destroyed, which makes the later deletion observable
    // without touching freed memory.
    QPointer<QWidget> a = navigator.currentPage();
    navigator.replace(QStringLiteral("/b"), 42);
    QPointer<QWidget> b = navigator.currentPage();
    EXPECT_EQ(navigator.routeStack(), QStringList{QStringLiteral("/b")});
    // The cast is valid because this route's factory creates a ProbePage; any_cast throws if the
    // argument arrived as another type than int.
    EXPECT_EQ(std::any_cast<int>(static_cast<ProbePage *>(b.data())->arguments), 42);
    EXPECT_EQ(navigator.stack()->currentWidget(), b.data());
    EXPECT_TRUE(b->isVisible());

    navigator.removeAllAndOpen(QStringLiteral("/c"), QStringLiteral("signed out"));
    QPointer<QWidget> c = navigator.currentPage();
    EXPECT_EQ(navigator.currentRoute(), QStringLiteral("/c"));
    EXPECT_EQ(std::any_cast<QString>(static_cast<ProbePage *>(c.data())->arguments), QStringLiteral("signed out"));
    EXPECT_EQ(navigator.stack()->count(), 1);
    // A removed route's page (and whatever it owns) goes away.
    // Deleted once control is back in the event loop, as it is after any handler that navigates.
    EXPECT_TRUE(test::waitUntil([&] {
        // Deferred deletions are delivered explicitly, since plain event processing does not
        // necessarily run them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return a.isNull() && b.isNull();
    }));
    EXPECT_FALSE(c.isNull());
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}));

    navigator.replace(QStringLiteral("/empty"));
    ASSERT_NE(navigator.currentPage(), nullptr);
    // A null from the factory still gives a current page, one that carries its route name as a
    // property.
    EXPECT_EQ(navigator.currentPage()->property("route").toString(), QStringLiteral("/empty"));
    // An unknown route throws before anything changes, so the previous route stays current.
    EXPECT_THROW(navigator.replace(QStringLiteral("/nowhere")), std::invalid_argument);
    EXPECT_EQ(navigator.currentRoute(), QStringLiteral("/empty"));
}

TEST(AppNavigatorTest, RootIsReachableUntilTheNavigatorGoes)
{
    // Relies on no earlier test leaving a root behind; each navigator clears it on destruction, as
    // the end of this test checks.
    EXPECT_EQ(AppNavigator::root(), nullptr);
    {
        AppNavigator navigator(probeRoutes());
        AppNavigator::setRoot(&navigator);
        EXPECT_EQ(AppNavigator::root(), &navigator);
    }
    EXPECT_EQ(AppNavigator::root(), nullptr);
}

} // namespace
