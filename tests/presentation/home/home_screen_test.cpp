// The home screen over real stores and the scripted loopback backend, in an offscreen window.
#include "home_fixture.h"

#include "../../core/ui/ui_test_support.h"
#include "core/ui/ink.h"

#include "core/localization/s.h"
#include "core/widgets/status_popup.h"
#include "presentation/call_center/call_center_panel.h"
#include "presentation/history/history_panel.h"
#include "presentation/home/feature_page.h"
#include "presentation/home/home_screen.h"
#include "presentation/home/order_sidebar.h"
#include "presentation/order/cart_panel/order_cart_panel.h"
#include "presentation/order/menu_cubit.h"
#include "presentation/order/menu_panel/order_menu_panel.h"
#include "presentation/order/order_layout.h"
#include "presentation/order/order_workspace.h"
#include "presentation/reports/reports_workspace.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using test::HomeFixture;

namespace {

// Shows a home screen in a window for the length of a test. home is declared before window because
// the window is made from it, and the HomeFixture has to be declared before this object so that it
// outlives the screen.
struct ShownHome
{
    explicit ShownHome(HomeFixture &f, QSize size = {1440, 900})
        : home(f.buildHome()), window(uitest::shownWindow(home, size))
    {
        // Keyboard focus, which press() and the focus checks depend on, needs an active window.
        window->activateWindow();
        // The catalog reaches the screen's cubit asynchronously; tests that add products need it
        // there.
        EXPECT_TRUE(test::waitUntil([&] { return home->menuCubit().state().catalog.has_value(); }));
        settle();
    }

    // Lets the sidebar's width animation finish; on a loaded machine it may run past its nominal time.
    void settle() const
    {
        // The fixed wait comes first because a poll right after a resize or key press could pass
        // before the animation has begun. The short one at the end lets the final layout events
        // run.
        test::spin(std::chrono::milliseconds(OrderSidebar::animationMs + 80));
        EXPECT_TRUE(test::waitUntil([this] { return !home->sidebar()->isAnimating(); }));
        test::spin(std::chrono::milliseconds(20));
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // The key goes to the widget that has the focus, as a real one would, so a shortcut is
        // tried from wherever the user is. The window takes it when nothing has the focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }

    HomeScreen *home;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST(OrderLayoutTest, SizesAndBreakpoints)
{
    struct Case
    {
        double width;
        double gridWidth;
        int columns;
    };
    // A grid with no width, or a negative one, still gets one column. The same 1600 of grid gives
    // 6 columns in a 1700 window but 5 in a 1679 one, so the count depends on the window as well
    // as on the grid.
    for (const Case &c : {Case{1440, 216, 1}, Case{1440, 1136, 5}, Case{1700, 1600, 6}, Case{2200, 1800, 7},
                          Case{1440, 0, 1}, Case{1440, -5, 1}, Case{1679, 1600, 5}}) {
        EXPECT_EQ(OrderLayout::fromSize(c.width, 900).gridColumns(c.gridWidth), c.columns)
            << c.width << " / " << c.gridWidth;
    }
    // The tile shape is clamped to [0.78, 1.05].
    EXPECT_DOUBLE_EQ(OrderLayout::fromSize(1440, 900).gridChildAspectRatio(216), 216.0 / 248);
    // 216 / 248 is about 0.87, inside the range, and comes back as it is; a width of 120 ends at
    // the lower bound and 2000 at the upper.
    EXPECT_DOUBLE_EQ(OrderLayout::fromSize(1440, 900).gridChildAspectRatio(120), 0.78);
    EXPECT_DOUBLE_EQ(OrderLayout::fromSize(1440, 900).gridChildAspectRatio(2000), 1.05);

    // The scale moves within a narrow band: 800 is 0.56 of 1440 and 2560 is 1.78 of it, yet the
    // results are 0.92 and 1.08.
    EXPECT_DOUBLE_EQ(OrderLayout::fromSize(1440, 900).scale, 1.0);
    EXPECT_DOUBLE_EQ(OrderLayout::fromSize(800, 600).scale, 0.92);
    EXPECT_DOUBLE_EQ(OrderLayout::fromSize(2560, 1440).scale, 1.08);
    // 1023 and 1024 sit on both sides of the step from the icon strip to the labelled sidebar. The
    // argument means collapsed and gives 76 even on the widest window here.
    EXPECT_DOUBLE_EQ(OrderLayout::fromSize(1023, 800).sidebarWidth(false), 76);
    EXPECT_DOUBLE_EQ(OrderLayout::fromSize(1024, 800).sidebarWidth(false), 208);
    EXPECT_DOUBLE_EQ(OrderLayout::fromSize(1600, 900).sidebarWidth(false), 240);
    EXPECT_DOUBLE_EQ(OrderLayout::fromSize(1920, 1080).sidebarWidth(false), 248);
    EXPECT_DOUBLE_EQ(OrderLayout::fromSize(1920, 1080).sidebarWidth(true), 76);
    // The pairs stand directly on both sides of each step, so a breakpoint moved by one pixel or a
    // < turned into <= is caught.
    for (const auto &[width, cart] : std::initializer_list<std::pair<double, double>>{
             {1179, 320}, {1180, 360}, {1439, 360}, {1440, 400}, {1799, 400}, {1800, 440}}) {
        EXPECT_DOUBLE_EQ(OrderLayout::fromSize(width, 900).cartPanelWidth(), cart) << width;
    }
}

TEST(HomeScreenTest, NarrowWindowsKeepTheSidebarCollapsedAndIgnoreCtrl0)
{
    HomeFixture f;
    // One pixel below the width at which the sidebar opens.
    ShownHome shown(f, {1023, 800});
    OrderSidebar *sidebar = shown.home->sidebar();
    EXPECT_EQ(sidebar->width(), 76);
    EXPECT_FALSE(sidebar->showsLabels());
    EXPECT_FALSE(sidebar->collapseToggle()->isVisible());
    // The key must not even be remembered here: a stored collapse would show up as 76 instead of
    // 208 once the window is widened below.
    shown.press(Qt::Key_0, Qt::ControlModifier);
    shown.settle();
    EXPECT_FALSE(shown.home->isCollapsedByUser());
    EXPECT_EQ(sidebar->width(), 76);

    shown.window->resize(1024, 800);
    shown.settle();
    EXPECT_EQ(sidebar->width(), 208);
    EXPECT_TRUE(sidebar->showsLabels());
    EXPECT_TRUE(sidebar->collapseToggle()->isVisible());
    // The tooltip names what a click would do next, so it changes with the state. Comparing the
    // start leaves room for text after the name.
    EXPECT_TRUE(sidebar->collapseToggle()->toolTip().startsWith(S::orderSidebarCollapse()));

    shown.press(Qt::Key_0, Qt::ControlModifier);
    shown.settle();
    EXPECT_TRUE(shown.home->isCollapsedByUser());
    EXPECT_EQ(sidebar->width(), 76);
    EXPECT_FALSE(sidebar->showsLabels());
    EXPECT_TRUE(sidebar->collapseToggle()->toolTip().startsWith(S::orderSidebarExpand()));
    // The button and Ctrl+0 change the same flag, so what the key collapsed the mouse can open.
    QTest::mouseClick(sidebar->collapseToggle(), Qt::LeftButton);
    shown.settle();
    EXPECT_FALSE(shown.home->isCollapsedByUser());
    EXPECT_EQ(sidebar->width(), 208);
}

TEST(HomeScreenTest, TheSidebarSettlesOnTheLastSizeEvenWhenItComesBackBeforeAnAnimationMoved)
{
    // 1280 → 640 → 1366 with no event loop in between: the width is back where it started.
    OrderSidebar sidebar;
    // 1280 and 1366 both call for 208 and 640 for 76. When the last model arrives the width
    // already equals its target, so no animation is needed, but the compact look asked for by 640
    // still has to be undone.
    for (const double width : {1280.0, 640.0, 1366.0}) {
        OrderSidebarModel model;
        model.layout = OrderLayout::fromSize(width, 768);
        model.collapsed = !model.layout.isWide();
        model.showCollapseToggle = model.layout.isWide();
        sidebar.setModel(model);
    }
    // Checked without any wait, so the sidebar has to be right as soon as setModel() returns.
    EXPECT_EQ(sidebar.width(), 208);
    EXPECT_TRUE(sidebar.showsLabels());
    EXPECT_FALSE(sidebar.tile(HomeDestination::order)->isCompact());
}

// The footer: with labels the version closes the text column beside the avatar, before the logout
// button; collapsed, avatar, version and logout stack in that order.
TEST(HomeScreenTest, TheSidebarFooterKeepsTheVersionBetweenTheAvatarAndLogout)
{
    HomeFixture f;
    ShownHome shown(f, {1440, 900});
    OrderSidebar *sidebar = shown.home->sidebar();
    // Maps a widget's rectangle into the sidebar's coordinates, which makes boxes with different
    // parents comparable. A missing widget records a failure and gives an empty rectangle instead
    // of crashing the test.
    const auto box = [sidebar](const char *name) {
        auto *widget = sidebar->findChild<QWidget *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget ? QRect(widget->mapTo(sidebar, QPoint(0, 0)), widget->size()) : QRect();
    };
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->showsLabels() && sidebar->findChild<QWidget *>(QStringLiteral("orderSidebarUser"))->isVisible(); }));
    QRect avatar = box("orderSidebarAvatar"), user = box("orderSidebarUser"), version = box("orderSidebarVersion"),
          logout = box("orderSidebarLogout");
    EXPECT_GT(version.top(), user.top());
    // QRect::right() is left + width - 1, so an avatar at 10 with a width of 36 ends at 45 and a
    // version label at 46 passes.
    EXPECT_GE(version.left(), avatar.right());
    EXPECT_LE(version.right(), logout.left());
    // Beside the avatar row, not under it.
    EXPECT_LE(version.bottom(), std::max(avatar.bottom(), logout.bottom()) + user.height());

    shown.press(Qt::Key_0, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] {
        return !sidebar->showsLabels() && sidebar->findChild<QWidget *>(QStringLiteral("orderSidebarVersion"))->isVisible();
    }));
    // The stacked footer is laid out once the moved label is shown.
    const bool stacked = test::waitUntil([&] {
        // The boxes are read again on each poll and kept in the outer variables, so the message
        // below shows the last positions seen.
        avatar = box("orderSidebarAvatar");
        version = box("orderSidebarVersion");
        logout = box("orderSidebarLogout");
        return avatar.bottom() <= version.top() && version.bottom() <= logout.top();
    });
    EXPECT_TRUE(stacked) << "avatar " << avatar.top() << ".." << avatar.bottom() << ", version " << version.top() << ".."
                         << version.bottom() << ", logout " << logout.top() << ".." << logout.bottom();
}

TEST(HomeScreenTest, TileMarkersCountCallCenterOrdersAndDotParkedLists)
{
    HomeFixture f;
    ShownHome shown(f);
    EXPECT_TRUE(shown.home->sidebar()->showsLabels());
    EXPECT_FALSE(shown.home->sidebar()->tile(HomeDestination::order)->isCompact());
    NavTile *callCenter = shown.home->sidebar()->tile(HomeDestination::callCenter);
    // Counts up to 9 are written out, 10 becomes "9+", and 0 clears the pill. This tile shows a
    // number and must not show a dot as well.
    for (const auto &[count, pill] : std::initializer_list<std::pair<int, const char *>>{{9, "9"}, {10, "9+"}, {0, ""}}) {
        shown.home->setCallCenterPendingCount(count);
        EXPECT_EQ(callCenter->pillText(), QString::fromLatin1(pill)) << count;
        EXPECT_FALSE(callCenter->showsDot());
    }

    // Mind the names: saved is the tile of HomeDestination::held, and held is the tile of onHold.
    // Holding the current order marks the first one and leaves the second alone.
    NavTile *saved = shown.home->sidebar()->tile(HomeDestination::held);
    NavTile *held = shown.home->sidebar()->tile(HomeDestination::onHold);
    EXPECT_FALSE(saved->showsDot());
    MenuCubit &cubit = shown.home->menuCubit();
    cubit.selectChannel(1);
    cubit.addProduct(f.base.product(102));
    ASSERT_EQ(test::await(cubit.holdCurrentOrder(QStringLiteral("Table 4"))), HoldOrderResult::success);
    EXPECT_TRUE(saved->showsDot());
    // A parked order gives a dot without a number.
    EXPECT_TRUE(saved->pillText().isEmpty());
    EXPECT_FALSE(held->showsDot());
}

TEST(HomeScreenTest, DestinationsCoverTheWorkspaceWithoutLosingTheCartOrTheSearch)
{
    HomeFixture f;
    ShownHome shown(f);
    HomeScreen &home = *shown.home;
    MenuCubit &cubit = home.menuCubit();
    // One cart line and the search text "bur" are left behind here, to be found again after the
    // round through the other destinations.
    cubit.selectChannel(1);
    cubit.addProduct(f.base.product(102));
    QLineEdit *menuSearch = home.workspace()->menuPanel()->searchField();
    menuSearch->setText(QStringLiteral("bur"));

    struct Case
    {
        int key;
        HomeDestination destination;
        QString title;
    };
    // Reports, call center and history have pages of their own; the rest show a titled card.
    shown.press(Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(home.destination(), HomeDestination::reports);
    EXPECT_NE(qobject_cast<ReportsWorkspace *>(home.destinationPanel()), nullptr);
    EXPECT_FALSE(home.workspace()->isVisible());
    // Call center and history leave the loop body early, so the title is compared for the commands
    // card alone. History comes last because the Ctrl+Shift+1 check below expects to be still
    // there.
    for (const Case &c : {Case{Qt::Key_2, HomeDestination::callCenter, S::orderNavCallCenter()},
                          Case{Qt::Key_7, HomeDestination::commands, QStringLiteral("CMD")},
                          Case{Qt::Key_6, HomeDestination::history, S::orderNavHistory()}}) {
        shown.press(c.key, Qt::ControlModifier);
        EXPECT_EQ(home.destination(), c.destination);
        EXPECT_FALSE(home.workspace()->isVisible());
        // Being hidden is not enough: the covered workspace has to be inactive too.
        EXPECT_FALSE(home.workspace()->isActive());
        if (c.destination == HomeDestination::callCenter) {
            EXPECT_NE(qobject_cast<CallCenterPanel *>(home.destinationPanel()), nullptr);
            continue;
        }
        if (c.destination == HomeDestination::history) {
            EXPECT_NE(qobject_cast<HistoryPanel *>(home.destinationPanel()), nullptr);
            continue;
        }
        auto *page = qobject_cast<FeaturePage *>(home.destinationPanel());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title(), c.title);
        EXPECT_FALSE(home.sidebar()->tile(HomeDestination::order)->isSelected());
    }
    // Ctrl+Shift+1 is not Ctrl+1.
    shown.press(Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(home.destination(), HomeDestination::history);

    shown.press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(home.destination(), HomeDestination::order);
    // The order destination is the workspace itself, so there is no panel over it.
    EXPECT_EQ(home.destinationPanel(), nullptr);
    EXPECT_TRUE(home.workspace()->isVisible());
    EXPECT_EQ(cubit.state().cart.size(), 1);
    EXPECT_EQ(menuSearch->text(), QStringLiteral("bur"));
    // The search field and the cubit each hold the query, and both have to survive.
    EXPECT_EQ(cubit.state().menuQuery, QStringLiteral("bur"));

    // Choosing the destination already shown leaves the focus where it is; another one takes it.
    menuSearch->setFocus();
    // Focus may arrive later than the call, and the checks below mean nothing without it.
    ASSERT_TRUE(test::waitUntil([&] { return menuSearch->hasFocus(); }));
    QTest::mouseClick(home.sidebar()->tile(HomeDestination::order), Qt::LeftButton);
    EXPECT_TRUE(menuSearch->hasFocus());
    QTest::mouseClick(home.sidebar()->tile(HomeDestination::support), Qt::LeftButton);
    EXPECT_EQ(home.destination(), HomeDestination::support);
    EXPECT_FALSE(menuSearch->hasFocus());
}

TEST(HomeScreenTest, ACallCenterNoticeIsAnnouncedOncePerId)
{
    HomeFixture f;
    ShownHome shown(f);
    shown.home->announceCallCenterNotice({QStringLiteral("n1"), HomeCallCenterNotice::Kind::arrived, QStringLiteral("CC-1")});
    StatusPopupView *first = StatusPopup::current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->message(), S::callCenterNewOrder(QStringLiteral("CC-1")));
    // Same id but another kind, so the id alone decides. The unchanged pointer shows that the
    // first popup is still the current one.
    shown.home->announceCallCenterNotice({QStringLiteral("n1"), HomeCallCenterNotice::Kind::updated, QStringLiteral("CC-1")});
    EXPECT_EQ(StatusPopup::current(), first);
    // A new id is announced even while an earlier popup is up, and its message takes over.
    shown.home->announceCallCenterNotice({QStringLiteral("n2"), HomeCallCenterNotice::Kind::cancelled, QStringLiteral("CC-2")});
    ASSERT_NE(StatusPopup::current(), nullptr);
    EXPECT_EQ(StatusPopup::current()->message(), S::callCenterCancelledOrder(QStringLiteral("CC-2")));
}

// A tile's label starts beside its icon on the start side: the left in English, the right in Arabic
// (a right-to-left painter once mirrored the right alignment back to the left edge).
TEST(NavTileTest, LabelStartsBesideTheIconInBothDirections)
{
    // Resets the direction in a destructor, so it also happens when an ASSERT leaves the test
    // early.
    struct Restore
    {
        ~Restore() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } restore;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        // As in the app after a language switch: the whole application runs in that direction.
        QGuiApplication::setLayoutDirection(direction);
        NavTile tile(HomeDestination::reports, QStringLiteral("bar_chart"));
        tile.setLabel(QStringLiteral("Reports"));
        tile.setTileHeight(40, 18);
        tile.setLayoutDirection(direction);
        tile.resize(220, 40);
        const QImage shot = tile.grab().toImage();
        // The corner pixel stands for the background, so neither icon nor label may reach it in
        // either direction.
        const QRgb background = shot.pixel(0, 0);
        // The icon takes 12..30 from the start edge; the label starts 12 after it.
        const int iconEnd = 12 + 18;
        // The part of the tile past the icon, less 4 pixels so that the icon's soft edge is not
        // taken for text: 34..219 from left to right, 0..185 from right to left.
        const QRect labelSide = rtl ? QRect(0, 0, tile.width() - iconEnd - 4, tile.height())
                                    : QRect(iconEnd + 4, 0, tile.width() - iconEnd - 4, tile.height());
        const uitest::InkSpan label = uitest::inkIn(shot, labelSide, background);
        ASSERT_FALSE(label.empty());
        // From right to left the icon's box begins at 220 - 30 = 190 and is 18 wide, the mirror
        // image of 12..29.
        const uitest::InkSpan icon = uitest::inkIn(shot, rtl ? QRect(tile.width() - iconEnd, 0, 18, 40) : QRect(12, 0, 18, 40),
                                                   background);
        EXPECT_FALSE(icon.empty());
        if (rtl) {
            // The last pixel column is 219, so the label should end at 219 - 42 = 177; from left
            // to right it should begin at 42.
            EXPECT_NEAR(label.right, tile.width() - 1 - (iconEnd + 12), 3) << label.left << ".." << label.right;
        } else {
            EXPECT_NEAR(label.left, iconEnd + 12, 3) << label.left << ".." << label.right;
        }
    }
}

// The greeting's wave is drawn, not a missing-glyph box: every character of the shown text is in the
// label's fonts, and the hand shows in colour.
TEST(HomeScreenTest, TheWelcomeTextHasEveryGlyph)
{
    HomeFixture f;
    ShownHome shown(f, {1920, 1080}); // room for the whole greeting
    auto *welcome = shown.home->findChild<QLabel *>(QStringLiteral("orderSidebarWelcome"));
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(welcome->isVisible());
    ASSERT_TRUE(welcome->text().startsWith(QStringLiteral("Welcome back"))) << welcome->text().toStdString();
    const QFontMetrics metrics(welcome->font());
    // Goes through whole code points: an emoji takes two UTF-16 units, and neither half could be
    // found in a font.
    for (const char32_t c : welcome->text().toUcs4())
        EXPECT_TRUE(metrics.inFontUcs4(c)) << std::hex << static_cast<unsigned>(c);

    const QImage shot = welcome->grab().toImage();
    int coloured = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            // The spread between the strongest and weakest channel tells colour from grey: grey
            // text has a spread near 0, while a yellow like 255, 200, 60 has 195.
            if (std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 80)
                ++coloured;
        }
    }
    // Asks for more than a few pixels, so a stray tinted edge does not count as the hand.
    EXPECT_GT(coloured, 10);
}
