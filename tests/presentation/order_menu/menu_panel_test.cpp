/*
 * These tests drive a real OrderMenuPanel with simulated clicks and keys and check both sides of
 * it: what reaches the menu cubit, and what the panel shows when the cubit's state comes back.
 * PanelHarness closes that loop by connecting the cubit's stateChanged signal to the panel's
 * setState. Some tests step around the cubit and hand setState a state built by hand, to reach
 * cases such as an order being placed or an empty grid. Others resize the window and change the
 * order layout to check the toolbar. The last test works on a breadcrumb bar alone and reads its
 * grabbed pixels.
 */
#include "core/app_shell/app_locale_scope.h"
#include "core/localization/locale_cubit.h"
#include "core/ui/ink.h"
#include "core/ui/ui_test_support.h"
#include "presentation/order/menu_cubit_fixture.h"
#include "presentation/order/menu_panel/category_breadcrumb_bar.h"
#include "presentation/order/menu_panel/category_chip_row.h"
#include "presentation/order/menu_panel/menu_chip.h"
#include "presentation/order/menu_panel/menu_product_grid.h"
#include "presentation/order/menu_panel/menu_product_grid_model.h"
#include "presentation/order/menu_panel/order_menu_panel.h"
#include "presentation/order/menu_panel/payment_dropdown.h"
#include "support/api_test_env.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The panel over a real controller with the fixture catalog (channel 1 selected on load).
struct PanelHarness
{
    PanelHarness()
    {
        // The catalog is loaded before the panel exists and before the signal is connected, so the
        // panel takes its first state from the cubit passed to its constructor, not from
        // stateChanged.
        fixture.loadCatalog();
        panel = new OrderMenuPanel(fixture.cubit, fixture.session, &locale);
        QObject::connect(&fixture.cubit, &MenuCubit::stateChanged, panel, &OrderMenuPanel::setState);
        panel->setOrderLayout(OrderLayout::fromSize(1440, 900));
        window = uitest::shownWindow(panel, QSize(1100, 800));
        QApplication::processEvents();
        // Every change the panel makes to the grid's rows is checked against the model contract.
        modelTester = std::make_unique<QAbstractItemModelTester>(
            panel->productGrid()->productModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // The English names of the grid's products, comma separated.
    QString gridNames() const
    {
        // Reads the model's products in row order, so a comparison with this string checks the
        // filter and the sort order at once. The names are English even when the panel is shown in
        // Arabic.
        QStringList names;
        for (const MenuProductEntity &product : panel->productGrid()->productModel()->products())
            names.append(product.nameEn);
        return names.join(u',');
    }
    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        // Matches on type and object name together, at any depth below the panel. A miss is
        // recorded with EXPECT because gtest's ASSERT macros need a function returning void; the
        // caller then gets null.
        T *found = panel->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void click(QWidget *widget) const { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    // Members are destroyed in reverse order, and that matters here: the model tester goes first,
    // then the window, and last the locale and the fixture, which the panel was given by reference
    // and by pointer. Keep new members in an order that preserves this.
    test::MenuCubitFixture fixture;
    LocaleCubit locale;
    OrderMenuPanel *panel = nullptr;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QAbstractItemModelTester> modelTester;
};

// Starts from a default MenuState, so whatever the patch leaves out has its default value and
// nothing of the fixture's state gets in. Without selectedChannelId in the patch, for example, no
// channel is selected.
MenuState stateWith(MenuStatePatch patch)
{
    return MenuState().copyWith(patch);
}

TEST(OrderMenuPanel, BrowsingAndSearchingGoThroughTheController)
{
    PanelHarness h;
    const MenuState &state = h.fixture.cubit.state();
    EXPECT_EQ(h.gridNames(), QStringLiteral("Tea,Burger,Cola,Bun,Bundle"));
    EXPECT_EQ(h.panel->categoryChipRow()->shownCount(), 3);

    QTest::keyClicks(h.panel->searchField(), QStringLiteral("bu"));
    EXPECT_EQ(state.menuQuery, QStringLiteral("bu"));
    // The match ignores case and keeps the catalog order: "bu" finds Burger, Bun and Bundle, and
    // drops Tea and Cola.
    EXPECT_EQ(h.gridNames(), QStringLiteral("Burger,Bun,Bundle"));
    h.panel->searchField()->clear();
    EXPECT_EQ(h.fixture.cubit.state().menuQuery, QString());

    // Drinks has a child: entering it shows the trail and the child chips.
    h.click(h.find(QStringLiteral("categoryChip_10")));
    EXPECT_EQ(h.fixture.cubit.state().categoryPath, QList<int>{10});
    EXPECT_TRUE(h.panel->breadcrumbBar()->isVisible());
    EXPECT_NE(h.find<QPushButton>(QStringLiteral("breadcrumbRoot")), nullptr);
    // The last entry is plain text, not a link.
    EXPECT_NE(h.find<QLabel>(QStringLiteral("breadcrumbEntry_0")), nullptr);
    EXPECT_EQ(h.gridNames(), QStringLiteral("Tea,Cola"));

    h.click(h.find(QStringLiteral("categoryChip_11")));
    EXPECT_EQ(h.fixture.cubit.state().selectedCategoryId, 11);
    EXPECT_TRUE(h.find<MenuChip>(QStringLiteral("categoryChip_11"))->isSelected());
    // Category 10 showed Tea and Cola. Its child 11 narrows that to Tea, so a parent category also
    // lists the products of its children.
    EXPECT_EQ(h.gridNames(), QStringLiteral("Tea"));

    h.click(h.find(QStringLiteral("breadcrumbRoot")));
    EXPECT_TRUE(h.fixture.cubit.state().categoryPath.isEmpty());
    EXPECT_FALSE(h.panel->breadcrumbBar()->isVisible());

    // The cast gives access to the dropdown's own text and signal. It yields null if the panel
    // uses another widget type, so the test stops here rather than go on with a null pointer.
    auto *dropdown = qobject_cast<PaymentDropdown *>(h.panel->channelDropdown());
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->currentText(), QStringLiteral("Normal"));
    // Emitting the signal by hand stands in for picking the second row and does not itself move
    // the selection. The text "Delivery" below therefore shows that channel 2 was stored and came
    // back to the dropdown.
    emit dropdown->activated(1);
    EXPECT_EQ(h.fixture.cubit.state().selectedChannelId, 2);
    EXPECT_EQ(dropdown->currentText(), QStringLiteral("Delivery"));
}

TEST(OrderMenuPanel, TapsReachTheirHandlers)
{
    PanelHarness h;
    QList<int> tapped;
    int misc = 0;
    int favorites = 0;
    QObject::connect(h.panel, &OrderMenuPanel::productTapped, [&](const MenuProductEntity &p) { tapped.append(p.id); });
    QObject::connect(h.panel, &OrderMenuPanel::miscItemRequested, [&] { ++misc; });
    QObject::connect(h.panel, &OrderMenuPanel::editFavoritesRequested, [&] { ++favorites; });

    MenuProductGrid *grid = h.panel->productGrid();
    // Tile rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the grid widget. Row 1 of the start view is Burger, product 101.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(1).center().toPoint());
    const QRectF first = grid->tileRect(0);
    // Tiles stand 14 px apart, so 7 px past the first tile's right edge is the middle of the gap.
    // The single entry in the list below proves both that the tile click counted and that this one
    // did not.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(qRound(first.right() + 7), qRound(first.center().y())));
    EXPECT_EQ(tapped, QList<int>{101});

    auto *miscChip = h.find<MenuChip>(QStringLiteral("menuMiscItemChip"));
    EXPECT_TRUE(miscChip->isVisible());
    // This label comes from the catalog JSON rather than from the application's own texts; a later
    // test changes it there.
    EXPECT_EQ(miscChip->text(), QStringLiteral("Open item"));
    h.click(miscChip);
    h.click(h.find(QStringLiteral("menuEditFavoritesButton")));
    EXPECT_EQ(misc, 1);
    EXPECT_EQ(favorites, 1);

    auto *favoritesChip = h.find<MenuChip>(QStringLiteral("menuFavoritesChip"));
    h.click(favoritesChip);
    EXPECT_TRUE(h.fixture.cubit.state().favoritesOnly);
    EXPECT_TRUE(favoritesChip->isSelected());

    // No AppLocaleScope is set up here, so this checks that the click reaches the locale cubit.
    // LanguageChipSwitchesTheWholePanel checks the texts and the mirrored layout.
    h.click(h.find(QStringLiteral("menuLanguageChip")));
    EXPECT_EQ(h.locale.state().language(), QLocale::Arabic);
}

// The field keeps what the cashier typed, spaces and all; the controller's query is its trimmed form.
TEST(OrderMenuPanel, SearchFieldKeepsItsSpaces)
{
    PanelHarness h;
    QLineEdit *search = h.panel->searchField();
    search->setFocus();
    // Keys arrive one at a time, and each change of the query sends a state back to the panel.
    // After "mint " the trimmed query is "mint"; if the panel wrote that back into the field, the
    // space would be lost and the result would be "minttea".
    QTest::keyClicks(search, QStringLiteral("mint tea"));
    EXPECT_EQ(search->text(), QStringLiteral("mint tea"));
    EXPECT_EQ(h.fixture.cubit.state().menuQuery, QStringLiteral("mint tea"));

    search->clear();
    QTest::keyClicks(search, QStringLiteral("  te"));
    EXPECT_EQ(search->text(), QStringLiteral("  te"));
    EXPECT_EQ(h.fixture.cubit.state().menuQuery, QStringLiteral("te"));
    QTest::keyClick(search, Qt::Key_Space);
    QTest::keyClicks(search, QStringLiteral("a "));
    EXPECT_EQ(search->text(), QStringLiteral("  te a "));
    EXPECT_EQ(h.fixture.cubit.state().menuQuery, QStringLiteral("te a"));
    // The two presses take away the last space and then the "a", so "  te a " becomes "  te " and
    // the query is "te" again, which matches Tea alone.
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(search->text(), QStringLiteral("  te "));
    EXPECT_EQ(h.gridNames(), QStringLiteral("Tea"));

    // A query that is not the field's own (set elsewhere) still replaces the text.
    h.fixture.cubit.setMenuQuery(QStringLiteral("cola"));
    // The field held "  te ", whose trimmed form "te" differs from "cola". That difference is what
    // tells an outside query from an echo of the typing.
    EXPECT_EQ(search->text(), QStringLiteral("cola"));
    h.fixture.cubit.setMenuQuery(QString());
    EXPECT_TRUE(search->text().isEmpty());
}

// While an order is being placed, what would edit its cart does nothing; browsing stays.
TEST(OrderMenuPanel, PlacingTurnsOffProductTapsTheMiscItemAndTheChannel)
{
    PanelHarness h;
    QList<int> tapped;
    int misc = 0;
    QObject::connect(h.panel, &OrderMenuPanel::productTapped, [&](const MenuProductEntity &p) { tapped.append(p.id); });
    QObject::connect(h.panel, &OrderMenuPanel::miscItemRequested, [&] { ++misc; });
    auto *miscChip = h.find<MenuChip>(QStringLiteral("menuMiscItemChip"));
    auto *dropdown = qobject_cast<PaymentDropdown *>(h.panel->channelDropdown());
    ASSERT_NE(dropdown, nullptr);
    MenuProductGrid *grid = h.panel->productGrid();
    // Tries the ways to edit the cart or the channel, by mouse and by keyboard: on an enabled
    // dropdown the Down key would move from channel 1 to channel 2. hidePopup closes a list the
    // click may have opened, so that it cannot catch later clicks.
    const auto tapAll = [&] {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(1).center().toPoint());
        h.click(miscChip);
        h.click(dropdown);
        QTest::keyClick(dropdown, Qt::Key_Down);
        QApplication::processEvents();
        dropdown->hidePopup();
    };

    // The placing flag is set on the panel's copy of the state and not in the cubit. The next
    // stateChanged from the cubit brings a state without it, so the checks on the locked panel
    // have to come before the category click.
    const MenuState idle = h.fixture.cubit.state();
    h.panel->setState(idle.copyWith({.isPlacingOrder = true}));
    EXPECT_TRUE(h.panel->isCartLocked());
    EXPECT_FALSE(miscChip->isEnabled());
    EXPECT_FALSE(dropdown->isEnabled());
    tapAll();
    EXPECT_TRUE(tapped.isEmpty());
    EXPECT_EQ(misc, 0);
    EXPECT_EQ(h.fixture.cubit.state().selectedChannelId, 1);
    // Browsing and favourites are not cart edits.
    h.click(h.find(QStringLiteral("categoryChip_12")));
    EXPECT_EQ(h.fixture.cubit.state().selectedCategoryId, 12);
    EXPECT_EQ(h.gridNames(), QStringLiteral("Burger,Bun,Bundle"));

    h.panel->setState(h.fixture.cubit.state());
    EXPECT_FALSE(h.panel->isCartLocked());
    EXPECT_TRUE(miscChip->isEnabled());
    EXPECT_TRUE(dropdown->isEnabled());
    // Category 12 is still selected, so row 1 is now Bun, product 103, where the start view had
    // Burger, product 101. The list holding just 103 also confirms that the taps made under the
    // lock were not delivered later.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(1).center().toPoint());
    h.click(miscChip);
    EXPECT_EQ(tapped, QList<int>{103});
    EXPECT_EQ(misc, 1);
}

TEST(OrderMenuPanel, EmptyTexts)
{
    PanelHarness h;
    // The real products go into the states below, so an empty grid is the work of the channel, the
    // favourites filter or the query, and not of a missing catalog.
    const QList<MenuProductEntity> products = h.fixture.cubit.state().products;
    struct Case
    {
        const char *name;
        MenuStatePatch patch;
        QString text;
    };
    // "No favorite items" is expected when the favourites filter is on and the trimmed query is
    // empty, which is why two spaces count as no search. As soon as there is a real query such as
    // "zz", the search text takes over, with or without the filter.
    const Case cases[] = {
        {"no channel", {.products = products}, QStringLiteral("Search menu items...")},
        {"favorites only, none marked", {.products = products, .selectedChannelId = 1, .favoritesOnly = true},
         QStringLiteral("No favorite items")},
        {"favorites only, blank query",
         {.products = products, .selectedChannelId = 1, .menuQuery = QStringLiteral("  "), .favoritesOnly = true},
         QStringLiteral("No favorite items")},
        {"favorites only, searching",
         {.products = products, .selectedChannelId = 1, .menuQuery = QStringLiteral("zz"), .favoritesOnly = true},
         QStringLiteral("Search menu items...")},
        {"nothing matches", {.products = products, .selectedChannelId = 1, .menuQuery = QStringLiteral("zz")},
         QStringLiteral("Search menu items...")},
    };
    for (const Case &c : cases) {
        h.panel->setState(stateWith(c.patch));
        EXPECT_EQ(h.panel->productGrid()->productModel()->rowCount(), 0) << c.name;
        EXPECT_EQ(h.panel->productGrid()->emptyText(), c.text) << c.name;
    }
}

TEST(OrderMenuPanel, ToolbarFollowsTheWindowWidth)
{
    PanelHarness h;
    struct Case
    {
        double width;
        bool compact;
        int dropdownWidth;
    };
    // The widths sit one pixel apart on both sides of two separate limits: chips are compact below
    // 1240, and the dropdown grows from 176 to 220 at 1280. Between them, as at 1279, the chips
    // have labels while the dropdown is still narrow.
    const Case cases[] = {{1239, true, 176}, {1240, false, 176}, {1279, false, 176}, {1280, false, 220}};
    auto *favorites = h.find<MenuChip>(QStringLiteral("menuFavoritesChip"));
    for (const Case &c : cases) {
        // The window keeps its size here. Both limits depend on the window width held in the
        // OrderLayout, not on the panel's own width.
        h.panel->setOrderLayout(OrderLayout::fromSize(c.width, 900));
        for (const char *name : {"menuMiscItemChip", "menuFavoritesChip", "menuLanguageChip"})
            EXPECT_EQ(h.find<MenuChip>(QString::fromLatin1(name))->isCompact(), c.compact) << c.width << name;
        // A compact chip is as wide as it is high, just room for the icon. Comparing the two
        // booleans also fails if a chip with a label asks for that small width.
        EXPECT_EQ(favorites->sizeHint().width() == MenuChip::chipHeight, c.compact) << c.width;
        EXPECT_EQ(h.panel->channelDropdown()->width(), c.dropdownWidth) << c.width;
    }
    EXPECT_TRUE(favorites->toolTip().startsWith(QStringLiteral("Favorite")));
    EXPECT_TRUE(favorites->toolTip().contains(QStringLiteral("F9")));
    EXPECT_TRUE(h.panel->channelDropdown()->toolTip().contains(QStringLiteral("F4")));
    EXPECT_TRUE(h.panel->searchField()->toolTip().contains(QStringLiteral("F3")));
}

// At the window sizes a till runs, in both languages: the search field keeps at least 220 px and no
// chip label is cut. A chip shows its whole label, only its icon, or sits in the "More" menu.
TEST(OrderMenuPanel, ToolbarKeepsTheSearchUsableAndCutsNoLabel)
{
    PanelHarness h;
    QByteArray catalog = test::menuCatalogJson();
    // QByteArray::replace leaves the data as it is, without an error, when the text is not found.
    // These strings must therefore match the fixture's JSON exactly, or the test would run with
    // the short labels and prove little.
    catalog.replace(R"({"en": "Open item", "ar": "صنف مفتوح"})", R"({"en": "Miscellaneous Item", "ar": "صنف متنوع مفتوح السعر"})");
    catalog.replace(R"({"en": "Food", "ar": "طعام"})", R"({"en": "Desserts", "ar": "حلويات"})");
    catalog.replace(R"({"en": "Other", "ar": "أخرى"})", R"({"en": "Miscellaneous Items", "ar": "أصناف متنوعة"})");
    h.fixture.loadCatalog(catalog);
    h.click(h.find(QStringLiteral("categoryChip_12"))); // a selected chip's label is bold, so wider
    ASSERT_EQ(h.fixture.cubit.state().selectedCategoryId, 12);
    // Lets a toggle of the harness's locale change the application's language and the panel's
    // direction. It is declared after the harness and so is gone before the locale it refers to.
    AppLocaleScope scope(h.locale);

    const QStringList toolbarChips{QStringLiteral("menuMiscItemChip"), QStringLiteral("menuFavoritesChip"),
                                   QStringLiteral("menuLanguageChip")};
    for (const bool arabic : {false, true}) {
        if (arabic) {
            h.locale.toggle();
            QApplication::processEvents();
        }
        ASSERT_EQ(h.panel->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        for (const QSize window : {QSize(1100, 700), QSize(1366, 768), QSize(1920, 1080)}) {
            SCOPED_TRACE(testing::Message() << (arabic ? "Arabic " : "English ") << window.width() << "x"
                                            << window.height());
            // The panel's share of the window, as the home screen and the workspace lay it out.
            const OrderLayout layout = OrderLayout::fromSize(window.width(), window.height());
            const int panelWidth = qRound(window.width() - 2 * layout.outerPadding() - layout.sidebarWidth(false) - 14
                                          - 14 - layout.cartPanelWidth());
            h.panel->setOrderLayout(layout);
            h.window->resize(panelWidth, window.height() - 2 * qRound(layout.outerPadding()));
            // Chips that change their look ask for a new layout: wait until it is done.
            const auto settled = [&] {
                // Category chips are left out because their row sets their width, between a
                // minimum and a maximum, so it may differ from the size hint for good and the wait
                // would run out.
                for (const MenuChip *chip : h.panel->findChildren<MenuChip *>()) {
                    if (chip->isVisible() && chip->width() != chip->sizeHint().width()
                        && !chip->objectName().startsWith(QStringLiteral("category")))
                        return false;
                }
                return true;
            };
            EXPECT_TRUE(test::waitUntil(settled));
            // The checks below use this width as the panel's right limit, so they mean nothing
            // unless the panel really got it.
            ASSERT_EQ(h.panel->width(), panelWidth);

            const QRect search = h.panel->searchField()->geometry();
            EXPECT_GE(search.width(), OrderMenuPanel::searchMinWidth);
            const QList<MenuChip *> inMore = h.panel->toolbarChipsInMore();
            auto *more = h.find<MenuChip>(QStringLiteral("menuToolbarMoreChip"));
            EXPECT_EQ(more->isVisible(), !inMore.isEmpty());
            QList<MenuChip *> shown;
            for (const QString &name : toolbarChips) {
                auto *chip = h.find<MenuChip>(name);
                // The two values must differ: a chip is either visible or listed in "More". This
                // catches a chip that is in both places as well as one that has vanished from
                // both.
                EXPECT_NE(chip->isVisible(), inMore.contains(chip)) << name.toStdString();
                if (chip->isVisible())
                    shown.append(chip);
            }
            if (more->isVisible())
                shown.append(more);
            for (MenuChip *chip : std::as_const(shown)) {
                SCOPED_TRACE(chip->objectName().toStdString());
                // shownLabel is what the chip really paints. A shortened label would be neither
                // empty nor equal to text(), so it fails here.
                EXPECT_TRUE(chip->shownLabel().isEmpty() || chip->shownLabel() == chip->text()) << chip->shownLabel().toStdString();
                EXPECT_EQ(chip->shownLabel().isEmpty(), chip->isCompact());
                // The chip's position is mapped into the panel first, because geometry() is
                // relative to the direct parent and could not be compared with the panel's edges.
                const QRect inPanel(chip->mapTo(h.panel, QPoint(0, 0)), chip->size());
                EXPECT_FALSE(inPanel.intersects(search));
                EXPECT_GE(inPanel.x(), 0);
                // QRect::right() is the last column inside the rectangle, x + width - 1, hence
                // panelWidth - 1 for a chip that touches the edge.
                EXPECT_LE(inPanel.right(), panelWidth - 1);
            }
            // What is behind "More" is offered there under its full label.
            std::unique_ptr<QMenu> menu(h.panel->buildToolbarMoreMenu());
            QStringList offered;
            for (const QAction *action : menu->actions())
                offered.append(action->text());
            QStringList expected;
            for (const MenuChip *chip : inMore)
                expected.append(chip->text());
            // Compares the order as well as the texts: the menu lists the chips in the same order
            // as toolbarChipsInMore.
            EXPECT_EQ(offered, expected);

            for (const MenuCategoryEntity &category : h.fixture.cubit.state().visibleCategories()) {
                // A chip widget is expected for each visible category, even one that does not fit
                // in the row; such a chip is hidden, and the label check below skips it.
                auto *chip = h.find<MenuChip>(QStringLiteral("categoryChip_") + QString::number(category.id));
                if (chip->isVisible()) {
                    EXPECT_EQ(chip->shownLabel(), chip->text()) << category.id;
                }
            }
        }
        // 1366 x 768 fits every chip at least as an icon.
        h.panel->setOrderLayout(OrderLayout::fromSize(1366, 768));
        // Gives the panel 1366 - 32 - 208 - 28 - 360 = 738 px, written as plain numbers instead of
        // being read from the layout.
        h.window->resize(1366 - 32 - 208 - 28 - 360, 700);
        QApplication::processEvents();
        EXPECT_TRUE(h.panel->toolbarChipsInMore().isEmpty());
    }
    // The loop ended in Arabic. Toggling back while the scope is still alive restores the language
    // for the tests that run after this one.
    h.locale.toggle();
    QApplication::processEvents();
}

// A chip moved behind "More" still does its job from the menu.
TEST(OrderMenuPanel, ToolbarMoreMenuRunsTheHiddenChips)
{
    PanelHarness h;
    int misc = 0;
    QObject::connect(h.panel, &OrderMenuPanel::miscItemRequested, [&] { ++misc; });
    h.panel->setOrderLayout(OrderLayout::fromSize(1100, 700));
    // At 480 px the three toolbar chips no longer fit beside the search field's minimum width,
    // even as icons, so they all move to the menu.
    h.window->resize(480, 700);
    QApplication::processEvents();
    const QList<MenuChip *> inMore = h.panel->toolbarChipsInMore();
    ASSERT_EQ(inMore.size(), 3);
    EXPECT_GE(h.panel->searchField()->width(), OrderMenuPanel::searchMinWidth);

    std::unique_ptr<QMenu> menu(h.panel->buildToolbarMoreMenu());
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    // The actions follow the toolbar order: 0 is the open item, 1 the favourites, 2 the language.
    // Triggering an action runs its handler without opening the menu.
    actions.at(0)->trigger();
    EXPECT_EQ(misc, 1);
    EXPECT_FALSE(actions.at(1)->isChecked());
    actions.at(1)->trigger();
    EXPECT_TRUE(h.fixture.cubit.state().favoritesOnly);
    // The menu is built again so that its check mark is read from the panel's state after the
    // trigger.
    menu.reset(h.panel->buildToolbarMoreMenu());
    EXPECT_TRUE(menu->actions().at(1)->isChecked());
    // While an order is placed the miscellaneous item is off, in the menu too.
    h.panel->setState(h.fixture.cubit.state().copyWith({.isPlacingOrder = true}));
    menu.reset(h.panel->buildToolbarMoreMenu());
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());

    // Room again: the chips come back.
    h.window->resize(1100, 700);
    QApplication::processEvents();
    EXPECT_TRUE(h.panel->toolbarChipsInMore().isEmpty());
    EXPECT_FALSE(h.find<MenuChip>(QStringLiteral("menuToolbarMoreChip"))->isVisible());
}

TEST(OrderMenuPanel, GridIsRebuiltOnlyWhenItsProductsCanChange)
{
    PanelHarness h;
    // The count is taken as a baseline because loading and showing the panel may already have
    // filled the grid.
    const int before = h.panel->gridRebuildCount();
    h.fixture.cubit.addProduct(h.fixture.product(102));
    h.fixture.cubit.addProduct(h.fixture.product(102));
    // Adding product 102 twice gives one cart entry. The assertion makes sure the cart did change;
    // otherwise an unchanged rebuild count would say nothing.
    ASSERT_EQ(h.fixture.cubit.state().cart.size(), 1);
    EXPECT_EQ(h.panel->gridRebuildCount(), before);

    h.fixture.cubit.setMenuQuery(QStringLiteral("cola"));
    // Exactly one more: the panel also writes "cola" into its search field, and that must not come
    // back as a second query and a second rebuild.
    EXPECT_EQ(h.panel->gridRebuildCount(), before + 1);
    EXPECT_EQ(h.panel->searchField()->text(), QStringLiteral("cola"));
    EXPECT_EQ(h.gridNames(), QStringLiteral("Cola"));

    // A reloaded catalog refills the grid: the new favourites lead the start view.
    h.fixture.cubit.setMenuQuery(QString());
    QByteArray catalog = test::menuCatalogJson();
    catalog.replace(R"("favorites": {"productIds": []})", R"("favorites": {"productIds": [103, 102]})");
    h.fixture.loadCatalog(catalog);
    // The favourites are given as 103, 102, yet Cola (102) stands before Bun (103), as it did in
    // the start view. The others follow in their old order.
    EXPECT_EQ(h.gridNames(), QStringLiteral("Cola,Bun,Tea,Burger,Bundle"));
}

TEST(OrderMenuPanel, ChangingTheChannelStartsTheGridAtTheTop)
{
    PanelHarness h;
    QList<MenuProductEntity> many;
    for (int id = 1; id <= 300; ++id) {
        MenuProductEntity p;
        p.id = id;
        p.nameEn = QStringLiteral("Item %1").arg(id);
        p.price = 1;
        many.append(p);
    }
    const MenuState first = stateWith({.products = many, .selectedChannelId = 1});
    // The states go straight to the panel; the cubit still holds the fixture catalog and takes no
    // part in this test.
    h.panel->setState(first);
    QApplication::processEvents(); // the view lays its items out on the next turn of the loop
    QScrollBar *bar = h.panel->productGrid()->verticalScrollBar();
    // With nothing to scroll, the maximum and the value would both be 0 and the two checks below
    // would pass without testing anything.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    // A new state with the same products, channel and filter must leave the scroll position alone,
    // or the grid would jump while an order is being placed.
    h.panel->setState(first.copyWith({.isPlacingOrder = true}));
    EXPECT_EQ(bar->value(), bar->maximum());
    h.panel->setState(first.copyWith({.selectedChannelId = 2}));
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
}

TEST(OrderMenuPanel, LanguageChipSwitchesTheWholePanel)
{
    PanelHarness h;
    AppLocaleScope scope(h.locale);
    auto *language = h.find<MenuChip>(QStringLiteral("menuLanguageChip"));
    // The chip names the language it switches to, not the current one: Arabic while the panel is
    // in English, and "English" after the click.
    EXPECT_EQ(language->text(), QStringLiteral("العربية"));

    h.click(language);
    QApplication::processEvents();
    EXPECT_EQ(language->text(), QStringLiteral("English"));
    EXPECT_EQ(h.find<MenuChip>(QStringLiteral("menuFavoritesChip"))->text(), QStringLiteral("المفضلة"));
    EXPECT_EQ(h.find<MenuChip>(QStringLiteral("categoryChip_10"))->text(), QStringLiteral("مشروبات"));
    // The tiles mirror: the first product sits at the right end of the row.
    MenuProductGrid *grid = h.panel->productGrid();
    EXPECT_GT(grid->tileRect(0).left(), grid->tileRect(1).left());
    EXPECT_NEAR(grid->tileRect(0).left() - grid->tileRect(1).right(), 14, 0.01);
    // The tile may stop short of the edge by up to one pixel per column, which is what can remain
    // when the width does not divide evenly.
    EXPECT_NEAR(grid->tileRect(0).right(), grid->viewport()->width(), grid->columns());
    // The search follows the language of the names.
    h.panel->searchField()->setText(QStringLiteral("شاي"));
    // The query matched the product's Arabic name; "Tea" appears here because gridNames reports
    // the English one.
    EXPECT_EQ(h.gridNames(), QStringLiteral("Tea"));
    h.panel->searchField()->clear();

    h.click(language);
    QApplication::processEvents();
    EXPECT_EQ(language->text(), QStringLiteral("العربية"));
    EXPECT_EQ(h.panel->layoutDirection(), Qt::LeftToRight);
}

// A trail longer than the bar shows its deepest entry, at the end side of the bar, in both directions.
TEST(CategoryBreadcrumbBar, DeepestEntryIsInViewInBothDirections)
{
    // The trail runs from the outermost category to the deepest. The number in an entry's object
    // name is its position in this list and not its id, so category 3 is breadcrumbEntry_2.
    const QList<MenuCategoryEntity> trail{
        MenuCategoryEntity{1, std::nullopt, {}, QStringLiteral("Beverages and more"), 1},
        MenuCategoryEntity{2, 1, {}, QStringLiteral("Hot drinks"), 1},
        MenuCategoryEntity{3, 2, {}, QStringLiteral("Teas of the mountains"), 1},
    };
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto *bar = new CategoryBreadcrumbBar;
        const std::unique_ptr<QWidget> window = uitest::shownWindow(bar, QSize(240, 60));
        // The direction is set on the window and the bar inherits it, as it would inside the
        // application.
        window->setLayoutDirection(direction);
        bar->setTrail(trail);
        QWidget *viewport = bar->viewport();
        auto *deepest = bar->findChild<QLabel *>(QStringLiteral("breadcrumbEntry_2"));
        auto *root = bar->findChild<QPushButton *>(QStringLiteral("breadcrumbRoot"));
        ASSERT_NE(deepest, nullptr);
        ASSERT_NE(root, nullptr);
        const auto inView = [&](QWidget *w) { return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()); };
        // The trail does not fit.
        ASSERT_TRUE(test::waitUntil([&] { return bar->widget()->width() > viewport->width(); }))
            << bar->widget()->width() << " in " << viewport->width();
        EXPECT_TRUE(test::waitUntil([&] { return viewport->rect().contains(inView(deepest)); }))
            << inView(deepest).x() << " in " << viewport->width();
        // The root link being out of view shows that the bar really scrolled to the end of the
        // trail.
        EXPECT_FALSE(viewport->rect().contains(inView(root)));

        // The deepest entry's dark bold text is what the bar shows, at its end side.
        const QImage shot = bar->grab().toImage();
        uitest::InkSpan dark;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80)
                    dark.add(x, y);
            }
        }
        ASSERT_FALSE(dark.empty());
        // The image is of the whole bar, so the label's rectangle is moved from viewport to bar
        // coordinates. Comparing it with pixel positions relies on one image pixel per widget
        // pixel.
        const QRect label = inView(deepest).translated(viewport->mapTo(bar, QPoint(0, 0)));
        EXPECT_GE(dark.left, label.left());
        EXPECT_LE(dark.right, label.right());
        // The end side is the left one in right-to-left. For a bar 240 px wide the text must reach
        // left of x = 60 there, and right of x = 180 in left-to-right.
        if (rtl) {
            EXPECT_LT(dark.left, bar->width() / 4);
        } else {
            EXPECT_GT(dark.right, bar->width() * 3 / 4);
        }

        // Growing the bar keeps the end in view.
        window->resize(300, 60);
        EXPECT_TRUE(test::waitUntil([&] { return viewport->rect().contains(inView(deepest)); }));
    }
}

} // namespace
