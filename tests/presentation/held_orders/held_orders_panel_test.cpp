// The parked-orders panel over a real controller and real SQLite stores, in an offscreen window.
#include "../../core/ui/ui_test_support.h"
#include "../order/menu_cubit_fixture.h"

#include "support/await.h"

#include "core/app_shell/app_locale_scope.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/s.h"
#include "core/widgets/pos_key_scope.h"
#include "core/widgets/status_popup.h"
#include "presentation/held_orders/held_order_items_table.h"
#include "presentation/held_orders/held_order_tab_bar.h"
#include "presentation/held_orders/held_orders_panel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Fills the controller's two lists through its own calls, so the parked orders are in the state
// and in the stores alike. Declare it before the ShownPanel that uses its controller: the panel
// keeps working on that controller until its window is destroyed.
struct Parked
{
    Parked()
    {
        f.loadCatalog();
        f.cubit.selectChannel(1);
    }

    // Parks a cart of `quantity` colas under `name`.
    void park(StoredOrderKind kind, const QString &name, int quantity = 1)
    {
        // Adds to whatever is in the cart already. A quantity of 0 therefore parks just the lines
        // the test has put there itself.
        for (int i = 0; i < quantity; ++i)
            f.cubit.addProduct(f.product(102));
        const HoldOrderResult result = test::await(kind == StoredOrderKind::saved ? f.cubit.holdCurrentOrder(name)
                                                                                  : f.cubit.suspendCurrentOrder(name));
        // A failure here ends only park(), and the test goes on with an order missing from its
        // list.
        ASSERT_EQ(result, HoldOrderResult::success) << name.toStdString();
    }

    const QList<HeldOrderEntity> &list(StoredOrderKind kind) const
    {
        return kind == StoredOrderKind::saved ? f.cubit.state().heldOrders : f.cubit.state().onHoldOrders;
    }

    test::MenuCubitFixture f;
};

// Shows the panel in a window of its own and acts as the cashier: presses keys, answers the
// confirmation and reads what is on screen. The panel's callback holds this object's address, so
// the object must not be moved or copied.
struct ShownPanel
{
    ShownPanel(MenuCubit &cubit, StoredOrderKind kind, QSize size = {1100, 700})
        : panel(new HeldOrdersPanel(cubit, kind, [this] { ++goToOrderCalls; })),
          window(uitest::shownWindow(panel, size))
    {
        // Key presses go to the focused widget, so the window has to be active first.
        window->activateWindow();
        test::spin(50ms); // the first frame, then the reload it asks for
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // With no widget in focus the key goes to the window itself, so a press is delivered
        // somewhere even after the focused widget has gone.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }

    QStringList tabNames() const
    {
        QStringList names;
        // Names are read from the tooltips, so the checks do not depend on the text painted on the
        // tab.
        for (const QPushButton *tab : panel->tabBar()->tabButtons())
            names.append(tab->toolTip());
        return names;
    }

    QString selectedName() const
    {
        // An empty string stands for no selection.
        const std::optional<HeldOrderEntity> order = panel->selectedOrder();
        return order ? order->name : QString();
    }

    QString label(const char *objectName) const { return uitest::labelText(panel, QString::fromLatin1(objectName)); }

    // Answers the confirmation on screen with its button of that text.
    void answer(const QString &buttonText, const QString &expectedTitle = S::savedOrderDeleteConfirmTitle()) const
    {
        // Exactly one alert must be up, so a confirmation opened twice fails here. The default
        // title is the one for saved orders; a test that deletes from the other list has to pass
        // its own.
        ASSERT_TRUE(test::waitUntil([] { return uitest::visibleAlerts().size() == 1; }));
        const AppAlert *alert = uitest::visibleAlerts().constFirst();
        EXPECT_EQ(uitest::labelText(alert, QStringLiteral("appAlertTitle")), expectedTitle);
        EXPECT_EQ(uitest::buttonTexts(alert), (QStringList{S::alertCancel(), S::savedOrderDelete()}));
        for (QPushButton *button : alert->buttons()) {
            // If no button has this text nothing is clicked, and the wait below fails because the
            // alert stays open.
            if (button->text() == buttonText) {
                button->click();
                break;
            }
        }
        ASSERT_TRUE(test::waitUntil([] { return uitest::visibleAlerts().isEmpty(); }));
    }

    // Set up in the order of declaration: the panel, then the window that shows it, then the
    // counter. A callback during the first two would be lost when the counter is set to 0.
    HeldOrdersPanel *panel;
    std::unique_ptr<QWidget> window;
    int goToOrderCalls = 0;
};

bool popupShows(const QString &text)
{
    // Waits, since the popup comes only after the asynchronous work has ended. The result is false
    // if the text never appears; another message does not count.
    return test::waitUntil([&] { return StatusPopup::current() && StatusPopup::current()->message() == text; });
}

} // namespace

TEST(HeldOrdersPanelTest, ListsSelectsAndDeletesSavedOrders)
{
    Parked p;
    p.park(StoredOrderKind::saved, QStringLiteral("Table 1"));
    p.f.cubit.addMiscItem(QStringLiteral("Fries"), 1.25);
    // Two increments on a new line of 1 make 3. The line is read from the cart again each time, so
    // the second call gets the line as the first one left it.
    p.f.cubit.increment(p.f.cubit.state().cart.constFirst());
    p.f.cubit.increment(p.f.cubit.state().cart.constFirst());
    // Quantity 0 adds no colas: Table 2 holds the Fries line alone, which the single row checked
    // below relies on.
    p.park(StoredOrderKind::saved, QStringLiteral("Table 2"), 0);
    p.park(StoredOrderKind::saved, QStringLiteral("Table 3"));
    ShownPanel shown(p.f.cubit, StoredOrderKind::saved);

    // Three orders fit: no "More"; the oldest is selected.
    EXPECT_EQ(shown.tabNames(), (QStringList{QStringLiteral("Table 1"), QStringLiteral("Table 2"), QStringLiteral("Table 3")}));
    EXPECT_EQ(shown.panel->tabBar()->moreButton(), nullptr);
    EXPECT_EQ(shown.selectedName(), QStringLiteral("Table 1"));
    EXPECT_EQ(shown.panel->openButton()->text(), S::orderOpen().toUpper());
    EXPECT_TRUE(shown.panel->openButton()->toolTip().startsWith(S::orderOpen()));
    EXPECT_TRUE(shown.panel->keyScope()->isEnabled());

    // 1.25 × 3 reads 1.250 and 3.750.
    QTest::mouseClick(shown.panel->tabBar()->tabButtons().at(1), Qt::LeftButton);
    EXPECT_EQ(shown.selectedName(), QStringLiteral("Table 2"));
    const QList<HeldOrderRow> rows = shown.panel->itemsTable()->rows();
    ASSERT_EQ(rows.size(), 1);
    // Fries was added under the channel chosen in Parked, and its slug shows in brackets after the
    // name.
    EXPECT_EQ(rows.constFirst(), (HeldOrderRow{QStringLiteral("1"), QStringLiteral("Fries (normal)"), QStringLiteral("1.250"),
                                               QStringLiteral("3"), QStringLiteral("3.750")}))
        << rows.constFirst().item.toStdString();
    EXPECT_EQ(shown.panel->itemsTable()->item(0, 4)->text(), QStringLiteral("3.750"));
    // With one line in the order, the totals equal that line's quantity and amount.
    EXPECT_EQ(shown.label("heldOrderTotalQuantity"), QStringLiteral("3"));
    EXPECT_EQ(shown.label("heldOrderTotal"), QStringLiteral("3.750"));

    // "Cancel" deletes nothing; "Delete" removes the selected order and the oldest becomes selected.
    shown.press(Qt::Key_Delete);
    shown.answer(S::alertCancel());
    // Both the list and the selection must survive the cancel, because the next step deletes
    // whatever is selected.
    EXPECT_EQ(p.list(StoredOrderKind::saved).size(), 3);
    EXPECT_EQ(shown.selectedName(), QStringLiteral("Table 2"));
    QTest::mouseClick(shown.panel->deleteButton(), Qt::LeftButton);
    shown.answer(S::savedOrderDelete());
    // Deletion goes on after the alert has closed; the popup marks its end, so the tabs are read
    // only after that.
    EXPECT_TRUE(popupShows(S::savedOrderDeleteSuccess()));
    EXPECT_EQ(shown.tabNames(), (QStringList{QStringLiteral("Table 1"), QStringLiteral("Table 3")}));
    EXPECT_EQ(shown.selectedName(), QStringLiteral("Table 1"));

    // Deleting down to nothing leaves the empty text; Enter and Delete then do nothing.
    for (qsizetype left = 1; left >= 0; --left) {
        // Two orders are left, so the loop runs twice and `left` is the size expected after each
        // deletion: 1, then 0. Waiting for that size keeps the next key press from meeting a
        // deletion that is still running.
        shown.press(Qt::Key_Delete);
        shown.answer(S::savedOrderDelete());
        ASSERT_TRUE(test::waitUntil([&] { return p.list(StoredOrderKind::saved).size() == left; }));
    }
    EXPECT_TRUE(shown.panel->findChild<QLabel *>(QStringLiteral("heldOrdersEmpty"))->isVisible());
    EXPECT_EQ(shown.label("heldOrdersEmpty"), S::savedOrdersEmpty());
    EXPECT_FALSE(shown.panel->openButton()->isVisible());
    // The disabled key scope is what makes the two presses below go unanswered.
    EXPECT_FALSE(shown.panel->keyScope()->isEnabled());
    shown.press(Qt::Key_Return);
    shown.press(Qt::Key_Delete);
    // There is nothing to wait for when nothing should happen, so this gives a wrong alert or a
    // wrong opening time to show up.
    test::spin(50ms);
    EXPECT_TRUE(uitest::visibleAlerts().isEmpty());
    EXPECT_EQ(shown.goToOrderCalls, 0);
}

TEST(HeldOrdersPanelTest, OpeningAnOrderByKindAndCart)
{
    struct Case
    {
        StoredOrderKind kind;
        bool cartInUse;
        int key; // 0: the open button
        Qt::KeyboardModifiers modifiers;
    };
    // Each kind is opened once with an empty cart and once with a cart in use, and the button,
    // Return and keypad Enter are spread over the four cases. Qt reports the keypad's key as
    // Key_Enter with the keypad modifier, apart from Key_Return.
    for (const Case &c : {Case{StoredOrderKind::saved, false, 0, Qt::NoModifier},
                          Case{StoredOrderKind::saved, true, Qt::Key_Return, Qt::NoModifier},
                          Case{StoredOrderKind::onHold, false, Qt::Key_Enter, Qt::KeypadModifier},
                          Case{StoredOrderKind::onHold, true, 0, Qt::NoModifier}}) {
        SCOPED_TRACE(testing::Message() << (c.kind == StoredOrderKind::saved ? "saved" : "held")
                                        << (c.cartInUse ? ", cart in use" : ", empty cart") << ", key " << c.key);
        Parked p;
        // Two colas in First and one in Second, so the quantity in the cart tells which order was
        // opened.
        p.park(c.kind, QStringLiteral("First"), 2);
        p.park(c.kind, QStringLiteral("Second"));
        if (c.cartInUse)
            p.f.cubit.addProduct(p.f.product(100));
        // Copies taken before the opening, to show afterwards that a refusal changed neither the
        // cart nor the list.
        const QList<CartLineEntity> cartBefore = p.f.cubit.state().cart;
        const QList<HeldOrderEntity> listBefore = p.list(c.kind);
        ShownPanel shown(p.f.cubit, c.kind);
        EXPECT_EQ(shown.panel->openButton()->text(),
                  (c.kind == StoredOrderKind::saved ? S::orderOpen() : S::orderUnhold()).toUpper());

        if (c.key)
            shown.press(c.key, c.modifiers);
        else
            QTest::mouseClick(shown.panel->openButton(), Qt::LeftButton);

        if (c.cartInUse) {
            // With lines in the cart the opening is refused with a message for the kind. The cart
            // is neither replaced nor merged, and the view does not leave the panel.
            EXPECT_TRUE(popupShows(c.kind == StoredOrderKind::saved ? S::orderOpenCartNotEmpty()
                                                                    : S::orderUnholdCartNotEmpty()));
            EXPECT_EQ(shown.goToOrderCalls, 0);
            EXPECT_EQ(p.f.cubit.state().cart, cartBefore);
            EXPECT_EQ(p.list(c.kind), listBefore);
            continue;
        }
        // The callback runs once the order has been opened, so the cart is read only after it.
        ASSERT_TRUE(test::waitUntil([&] { return shown.goToOrderCalls == 1; }));
        ASSERT_EQ(p.f.cubit.state().cart.size(), 1);
        EXPECT_EQ(p.f.cubit.state().cart.constFirst().quantity, 2);
        if (c.kind == StoredOrderKind::saved) {
            // A saved order stays listed for the next time.
            EXPECT_EQ(p.list(c.kind), listBefore);
            EXPECT_EQ(shown.selectedName(), QStringLiteral("First"));
        } else {
            // An order on hold leaves its list when opened, and the selection moves to the one
            // that remains.
            ASSERT_EQ(p.list(c.kind).size(), 1);
            EXPECT_EQ(p.list(c.kind).constFirst().name, QStringLiteral("Second"));
            EXPECT_EQ(shown.selectedName(), QStringLiteral("Second"));
            // Read from the store itself: the order must be gone there too, or the next reload
            // would bring it back.
            EXPECT_EQ(test::await(p.f.held.loadOnHoldOrders()).size(), 1);
        }
    }
}

TEST(HeldOrdersPanelTest, ReloadsWhenOpenedButNotWhenSwitchingKinds)
{
    Parked p;
    p.park(StoredOrderKind::saved, QStringLiteral("Lunch"));
    p.park(StoredOrderKind::saved, QStringLiteral("Dinner"));
    p.park(StoredOrderKind::onHold, QStringLiteral("Bar"));
    // Written behind the controller's back: only a reload brings it to the screen.
    HeldOrderEntity late = p.list(StoredOrderKind::saved).constFirst();
    // A new id makes this a second order and not an overwrite of Lunch. It is dated an hour after
    // Lunch so that it comes last, and Dinner stays the second tab clicked below.
    late.id = QStringLiteral("held_9999999999999999");
    late.name = QStringLiteral("Late");
    late.heldAt = late.heldAt.addSecs(3600);
    test::await(p.f.held.saveHeldOrder(late));

    ShownPanel shown(p.f.cubit, StoredOrderKind::saved);
    // Opening the panel reloads in the background, so the late order appears a moment after the
    // first frame.
    ASSERT_TRUE(test::waitUntil([&] { return shown.tabNames().contains(QStringLiteral("Late")); }));
    QTest::mouseClick(shown.panel->tabBar()->tabButtons().at(1), Qt::LeftButton);
    EXPECT_EQ(shown.selectedName(), QStringLiteral("Dinner"));

    // The same trick for the other list, with the opposite expectation: switching kinds must show
    // what the controller already has, so this order must stay unseen.
    HeldOrderEntity lateHeld = late;
    lateHeld.id = QStringLiteral("onhold_9999999999999999");
    test::await(p.f.held.saveOnHoldOrder(lateHeld));
    HeldOrdersPanel *before = shown.panel;
    shown.panel->setKind(StoredOrderKind::onHold);
    // Time enough for an unwanted reload to bring the late order in; without it the check below
    // could pass too early.
    test::spin(100ms);
    EXPECT_EQ(shown.panel, before);
    EXPECT_EQ(shown.panel->kind(), StoredOrderKind::onHold);
    EXPECT_EQ(shown.tabNames(), QStringList{QStringLiteral("Bar")});
    // The empty text follows the kind even while the list has an order to show.
    EXPECT_EQ(shown.label("heldOrdersEmpty"), S::heldOrdersEmpty());
    EXPECT_EQ(shown.panel->openButton()->text(), S::orderUnhold().toUpper());

    // Back to the saved list: the order picked there is still the selected one.
    shown.panel->setKind(StoredOrderKind::saved);
    // Each kind remembers its own selection: showing the on-hold list in between did not send this
    // one back to the oldest order.
    EXPECT_EQ(shown.selectedName(), QStringLiteral("Dinner"));
}

TEST(HeldOrdersPanelTest, OrdersThatDoNotFitGoUnderMore)
{
    Parked p;
    QStringList names;
    for (int i = 1; i <= 6; ++i) {
        names.append(QStringLiteral("Order %1").arg(i));
        p.park(StoredOrderKind::onHold, names.constLast());
    }
    ShownPanel shown(p.f.cubit, StoredOrderKind::onHold, {620, 700});
    // 588 wide after the 16 of padding on each side: three 140-wide tabs beside the 108-wide "More".
    ASSERT_EQ(shown.panel->tabBar()->width(), 588);
    // A fourth tab would need 4 × 140 + 108 = 668 even without gaps, more than 588, so orders 4 to
    // 6 go into the menu in their own order.
    EXPECT_EQ(shown.tabNames(), names.mid(0, 3));
    QPushButton *more = shown.panel->tabBar()->moreButton();
    ASSERT_NE(more, nullptr);
    // "More" is marked as selected only when the selected order is inside its menu; here it is the
    // first tab.
    EXPECT_FALSE(more->property("selected").toBool());
    QStringList menuNames;
    for (const QAction *action : shown.panel->tabBar()->moreMenu()->actions())
        menuNames.append(action->text());
    EXPECT_EQ(menuNames, names.mid(3));

    shown.panel->tabBar()->moreMenu()->actions().constLast()->trigger();
    EXPECT_EQ(shown.selectedName(), QStringLiteral("Order 6"));
    // Fetched again after the choice, so the check does not rely on the bar keeping the same
    // button.
    more = shown.panel->tabBar()->moreButton();
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->property("selected").toBool());
    EXPECT_TRUE(shown.panel->tabBar()->moreMenu()->actions().constLast()->isChecked());

    // Room for everything: "More" goes away.
    shown.window->resize(1200, 700);
    // The row is fitted again only after the resize has been handled, hence the wait. Six tabs
    // need 6 × 140 = 840 plus gaps, which 1200 leaves room for.
    ASSERT_TRUE(test::waitUntil([&] { return shown.panel->tabBar()->moreButton() == nullptr; }));
    EXPECT_EQ(shown.tabNames(), names);
}

TEST(HeldOrdersPanelTest, ASecondOpenWhileOneIsRunningIsIgnored)
{
    // Both would find the cart empty; the second would replace the lines of the first, which has
    // already left its list.
    Parked p;
    // Two colas against one in Second: a cart line of 2 at the end proves that the lines of First
    // were not replaced.
    p.park(StoredOrderKind::onHold, QStringLiteral("First"), 2);
    p.park(StoredOrderKind::onHold, QStringLiteral("Second"));
    ShownPanel shown(p.f.cubit, StoredOrderKind::onHold);
    // Nothing waits between this press and the next one, so the second opening is asked for while
    // the first may still be running.
    shown.press(Qt::Key_Return);
    QTest::mouseClick(shown.panel->tabBar()->tabButtons().at(1), Qt::LeftButton);
    shown.press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return shown.goToOrderCalls == 1; }));
    // The first opening is done; this leaves time for a second one that was wrongly let through to
    // finish and be counted.
    test::spin(100ms);
    EXPECT_EQ(shown.goToOrderCalls, 1);
    ASSERT_EQ(p.f.cubit.state().cart.size(), 1);
    EXPECT_EQ(p.f.cubit.state().cart.constFirst().quantity, 2);
    ASSERT_EQ(p.list(StoredOrderKind::onHold).size(), 1);
    // Second must still be in its list: a refused opening may not take the order off it.
    EXPECT_EQ(p.list(StoredOrderKind::onHold).constFirst().name, QStringLiteral("Second"));
}

TEST(HeldOrdersPanelTest, ArabicRereadsTheTextsAndMirrorsTheTabs)
{
    Parked p;
    p.park(StoredOrderKind::onHold, QStringLiteral("First"));
    p.park(StoredOrderKind::onHold, QStringLiteral("Second"));
    ShownPanel shown(p.f.cubit, StoredOrderKind::onHold);
    const QString englishUnhold = S::orderUnhold();

    LocaleCubit locale;
    AppLocaleScope scope(locale);
    scope.apply(QLocale(QLocale::Arabic));
    // Makes sure the language really changed; with the same text in both, the button check below
    // would prove nothing.
    EXPECT_NE(S::orderUnhold(), englishUnhold);
    EXPECT_EQ(shown.panel->openButton()->text(), S::orderUnhold().toUpper());
    // The product name changes with the language, while the channel slug in brackets stays as
    // stored.
    EXPECT_EQ(shown.panel->itemsTable()->rows().constFirst().item, QStringLiteral("كولا (normal)"));
    EXPECT_EQ(shown.panel->itemsTable()->horizontalHeaderItem(1)->text(), S::savedOrdersColItem());
    // The first tab starts at the right edge.
    test::spin(20ms);
    const QList<QPushButton *> tabs = shown.panel->tabBar()->tabButtons();
    ASSERT_EQ(tabs.size(), 2);
    // QRect::right() is x + width - 1, so a tab touching the edge of the bar ends at the bar's
    // width minus 1.
    EXPECT_EQ(tabs.at(0)->geometry().right(), shown.panel->tabBar()->width() - 1);
    EXPECT_GT(tabs.at(0)->x(), tabs.at(1)->x());

    scope.apply(QLocale(QLocale::English));
    // Going back must undo both effects: the English text returns and the first tab starts at the
    // left edge, x = 0.
    EXPECT_EQ(shown.panel->openButton()->text(), englishUnhold.toUpper());
    test::spin(20ms);
    // The tabs are fetched again after the switch instead of using the list read in Arabic.
    ASSERT_EQ(shown.panel->tabBar()->tabButtons().size(), 2);
    EXPECT_EQ(shown.panel->tabBar()->tabButtons().constFirst()->x(), 0);
}
