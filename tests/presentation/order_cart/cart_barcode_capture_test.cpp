#include "presentation/order_cart/cart_panel_harness.h"

#include "core/widgets/pos_key_scope.h"
#include "presentation/order/cart_panel/cart_product_search_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using test::CartPanelHarness;

namespace {

TEST(CartBarcodeCaptureTest, ScansAreCapturedOnlyWhenNoOtherFieldOrScreenHasTheKeys)
{
    enum class Where { nowhere, otherField, modalDialog, otherDestination };
    struct Case
    {
        const char *name;
        Where where;
        QStringList cart;
        const char *otherFieldText;
    };
    const Case cases[] = {
        {"focus nowhere", Where::nowhere, {QStringLiteral("Colax1")}, ""},
        {"menu search focused", Where::otherField, {}, "COLA"},
        {"dialog open", Where::modalDialog, {}, ""},
        {"held orders shown", Where::otherDestination, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CartPanelHarness h;
        std::unique_ptr<QDialog> dialog;
        switch (c.where) {
        case Where::nowhere:
            break;
        case Where::otherField:
            h.otherField->setFocus();
            break;
        case Where::modalDialog:
            dialog = std::make_unique<QDialog>(h.window.get());
            dialog->open();
            QApplication::setActiveWindow(dialog.get());
            break;
        case Where::otherDestination:
            h.workspace->hide();
            break;
        }
        h.scan(QStringLiteral("COLA"));

        EXPECT_EQ(h.cartNames(), c.cart);
        EXPECT_EQ(h.otherField->text(), QString::fromUtf8(c.otherFieldText));
        EXPECT_FALSE(h.field()->ownsText());
        EXPECT_TRUE(h.input()->text().isEmpty());
        if (c.where == Where::nowhere) { // an added scan leaves the cashier in the field
            EXPECT_TRUE(h.input()->hasFocus());
        }
    }
}

TEST(CartBarcodeCaptureTest, ShortCodesAndPausesFollowTheScannerRules)
{
    // "0" is the miscellaneous item's code although it is below the minimum length.
    {
        CartPanelHarness h;
        QSignalSpy misc(h.panel, &OrderCartPanel::miscItemRequested);
        h.scan(QStringLiteral("0"));
        EXPECT_EQ(misc.count(), 1);
        EXPECT_TRUE(h.input()->text().isEmpty());
    }
    // Two characters and then nothing: shown while they come, discarded once stale.
    {
        CartPanelHarness h;
        h.scan(QStringLiteral("12"), 20, false);
        EXPECT_EQ(h.input()->text(), QStringLiteral("12"));
        EXPECT_TRUE(h.field()->ownsText());
        h.now += 150;
        EXPECT_TRUE(QTest::qWaitFor([&] { return h.input()->text().isEmpty(); }, 2000));
        EXPECT_FALSE(h.field()->ownsText());
        EXPECT_TRUE(h.cartNames().isEmpty());
        EXPECT_TRUE(CartPanelHarness::popupMessage().isEmpty());
    }
    // A stale fragment is dropped by the next key; the scan that follows still goes through.
    {
        CartPanelHarness h;
        h.scan(QStringLiteral("7"), 20, false);
        h.now += 150;
        h.scan(QStringLiteral("COLA"));
        EXPECT_EQ(h.cartNames(), QStringList{QStringLiteral("Colax1")});
    }
    // Text the cashier typed is never cleared by the flush.
    {
        CartPanelHarness h;
        h.input()->setFocus();
        h.scan(QStringLiteral("12"), 20, false);
        h.now += 300;
        QTest::qWait(CartProductSearchField::flushDelayMs * 2);
        EXPECT_EQ(h.input()->text(), QStringLiteral("12"));
        EXPECT_FALSE(h.field()->ownsText());
    }
}

TEST(CartBarcodeCaptureTest, ShortcutChordsPassThroughToTheKeyBindings)
{
    // Made before the panel, the bindings' filter is asked after the field's, which must let chords pass.
    CartPanelHarness h({}, test::cartCatalogJson(), true);
    int navigate = 0;
    int clear = 0;
    h.keyScope->setBindings({{PosShortcut::key(Qt::Key_1, QStringLiteral("Ctrl+1"), true), [&] { ++navigate; }},
                             {PosShortcut::key(Qt::Key_Delete, QStringLiteral("Ctrl+Delete"), true), [&] { ++clear; }}});
    ASSERT_EQ(QApplication::focusWidget(), nullptr);

    h.press(Qt::Key_1, QStringLiteral("1"), Qt::ControlModifier);
    h.press(Qt::Key_Delete, QString(QChar(0x7f)), Qt::ControlModifier);
    EXPECT_EQ(navigate, 1);
    EXPECT_EQ(clear, 1);
    EXPECT_TRUE(h.panel->searchField()->text().isEmpty());
}

// While an order is being placed the cart is frozen: scans are kept, in order, and go in once placing
// ends and the screen has the keys again; the controls that edit, park or place it are off. The
// panel's own state decides here (the controller is not placing), so nothing is refused for it.
TEST(CartBarcodeCaptureTest, ScansWhilePlacingAreKeptAndGoInOncePlacingEnds)
{
    CartPanelHarness h({Permissions::overridePrice, Permissions::discountsCustom});
    h.fx.cubit.addProduct(h.fx.product(103));
    ASSERT_EQ(h.cartNames(), QStringList{QStringLiteral("Bunx1")});
    const MenuState before = h.fx.cubit.state();
    QSignalSpy hold(h.panel, &OrderCartPanel::holdRequested);
    QSignalSpy save(h.panel, &OrderCartPanel::saveRequested);
    QSignalSpy discount(h.panel, &OrderCartPanel::discountRequested);
    QSignalSpy added(h.panel, &OrderCartPanel::addProductRequested);

    h.panel->setState(before.copyWith({.isPlacingOrder = true}));
    ASSERT_TRUE(h.panel->isCartLocked());
    EXPECT_TRUE(h.field()->isHeld());

    // Every control that edits, parks or places the cart is off; pressing them does nothing.
    for (const char *name : {"cartClearButton", "cartHoldButton", "cartSaveButton", "cartDiscountButton",
                             "cartLineIncrement", "cartLineDecrement", "cartLineRemove", "cartLinePriceButton"}) {
        SCOPED_TRACE(name);
        auto *button = h.panel->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(h.cartNames(), QStringList{QStringLiteral("Bunx1")});
    EXPECT_EQ(hold.count() + save.count() + discount.count(), 0);

    // A scan with the focus nowhere is captured and kept; the cart is not touched.
    // (A click in the lines area focuses the area itself, which is no text field.)
    ASSERT_FALSE(PosKeyScope::textFieldHasFocus());
    h.scan(QStringLiteral("COLA"));
    EXPECT_EQ(h.field()->heldCodes(), QStringList{QStringLiteral("COLA")});
    EXPECT_TRUE(h.input()->text().isEmpty());
    EXPECT_FALSE(h.field()->ownsText());
    // Typed (or scanned) into the focused field and entered: kept too, the field freed for the next one.
    h.input()->setFocus();
    h.scan(QStringLiteral("cola"));
    EXPECT_TRUE(h.input()->text().isEmpty());
    EXPECT_EQ(h.field()->heldCodes(), (QStringList{QStringLiteral("COLA"), QStringLiteral("cola")}));
    // A suggestion cannot be chosen.
    QTest::keyClicks(h.input(), QStringLiteral("Bu"));
    ASSERT_GT(h.field()->suggestionList()->count(), 0);
    QListWidget *list = h.field()->suggestionList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(added.count(), 0);
    h.input()->clear();
    h.input()->clearFocus();
    EXPECT_EQ(h.cartNames(), QStringList{QStringLiteral("Bunx1")});
    EXPECT_TRUE(CartPanelHarness::popupMessage().isEmpty());

    // Placing ends while a dialog is above the screen: the kept scans wait for it to close.
    auto dialog = std::make_unique<QDialog>(h.window.get());
    dialog->open();
    h.panel->setState(h.fx.cubit.state());
    EXPECT_FALSE(h.panel->isCartLocked());
    QTest::qWait(CartProductSearchField::heldRetryMs * 3);
    EXPECT_EQ(h.cartNames(), QStringList{QStringLiteral("Bunx1")});
    EXPECT_EQ(h.field()->heldCodes().size(), 2);
    dialog->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.field()->heldCodes().isEmpty(); }, 3000));
    EXPECT_EQ(h.cartNames(), (QStringList{QStringLiteral("Bunx1"), QStringLiteral("Colax2")}));
    EXPECT_TRUE(h.input()->text().isEmpty());

    // Everything is back.
    for (const char *name : {"cartClearButton", "cartHoldButton", "cartSaveButton", "cartDiscountButton",
                             "cartLineIncrement"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(h.panel->findChild<QAbstractButton *>(QString::fromLatin1(name))->isEnabled());
    }
    h.input()->clearFocus();
    h.scan(QStringLiteral("COLA"));
    EXPECT_EQ(h.cartNames(), (QStringList{QStringLiteral("Bunx1"), QStringLiteral("Colax3")}));
}

} // namespace
