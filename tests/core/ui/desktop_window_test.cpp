/*
 * Covers what DesktopWindowBootstrap::init does to a plain top-level widget. The title and minimum
 * size are set at once, while showing and maximising only happen once the event loop runs, so each
 * test first waits for the maximised state. The later tests then leave that state and check the
 * delayed jump to the default size.
 */
#include "core/desktop/desktop_window_bootstrap.h"

#include "support/api_test_env.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Allows one pixel per axis because QRect::center() rounds down: a 1366 wide frame at x = 0 has
// its centre at 682, not 683.
bool centredOnScreen(const QWidget &window)
{
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint actual = window.frameGeometry().center();
    return std::abs(actual.x() - centre.x()) <= 1 && std::abs(actual.y() - centre.y()) <= 1;
}

TEST(DesktopWindowTest, StartsTitledAndMaximisedAboveItsMinimumSize)
{
    QWidget window;
    DesktopWindowBootstrap::init(&window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vantro"));
    EXPECT_EQ(window.minimumSize(), QSize(1100, 700));
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible() && window.isMaximized(); }, 2s));
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST(DesktopWindowTest, LeavingMaximisedRestoresTheDefaultSizeCentredAfterAPause)
{
    QWidget window;
    DesktopWindowBootstrap::init(&window);
    ASSERT_TRUE(test::waitUntil([&] { return window.isMaximized(); }, 2s));
    // The cashier had dragged the window somewhere small before maximising it.
    window.showNormal();
    // Gives the resize that follows showNormal time to run, so it does not land on top of the
    // geometry set next.
    test::spin(150ms);
    // Just above the 1100 x 700 minimum, so it is not clamped, and different from the 1366 x 768
    // expected later.
    window.setGeometry(5, 5, 1150, 710);
    window.showMaximized();
    test::spin(150ms);

    window.showNormal();
    QElapsedTimer clock;
    clock.start();
    EXPECT_NE(window.size(), QSize(1366, 768));
    ASSERT_TRUE(test::waitUntil([&] { return window.size() == QSize(1366, 768); }, 2s));
    EXPECT_GE(clock.elapsed(), 60);
    EXPECT_TRUE(centredOnScreen(window));
    EXPECT_EQ(window.minimumSize(), QSize(1100, 700));
}

TEST(DesktopWindowTest, MaximisedAgainWithinThePauseChangesNothing)
{
    QWidget window;
    DesktopWindowBootstrap::init(&window);
    ASSERT_TRUE(test::waitUntil([&] { return window.isMaximized(); }, 2s));
    const QSize maximised = window.size();
    window.showNormal();
    window.showMaximized();
    // Long enough for a resize left over from the brief showNormal to show itself.
    test::spin(200ms);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.size(), maximised);
}

} // namespace
