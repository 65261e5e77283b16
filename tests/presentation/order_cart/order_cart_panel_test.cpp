/*
 * Checks the cart panel through its widgets: products enter by the cubit or the input field, and
 * labels, tiles and buttons are then looked up by object name. A cubit edit reaches the panel
 * through the harness's connection before the call returns, so the new texts can be asserted at
 * once. What the panel leaves to others, such as placing, holding or configuring, is seen only as
 * a signal, so each QSignalSpy has to exist before the click or key that triggers it.
 */
#include "presentation/order_cart/cart_panel_harness.h"

#include "core/app_shell/app_locale_scope.h"
#include "core/localization/app_language.h"
#include "core/localization/locale_cubit.h"
#include "core/ui/ui_test_support.h"
#include "core/widgets/app_button.h"
#include "presentation/order/cart_panel/cart_action_button.h"
#include "presentation/order/cart_panel/cart_line_tile.h"
#include "presentation/order/cart_panel/cart_product_search_field.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using test::CartPanelHarness;

namespace {

// Reads the text afresh on each call, so a comparison after a state or language change never uses
// a stale copy.
QString text(const OrderCartPanel *panel, const char *objectName)
{
    return uitest::labelText(panel, QString::fromLatin1(objectName));
}

// The function returns a value, so it cannot use ASSERT; a missing widget is reported by name, and
// the null pointer goes back to the caller, which will usually dereference it. The search is
// recursive and yields one match, so pass the tile, not the panel, for names that repeat on every
// cart line.
template <typename T>
T *child(const QWidget *parent, const char *objectName)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(objectName));
    EXPECT_NE(found, nullptr) << objectName;
    return found;
}

// findChildren also returns hidden tiles, so only visible ones count as cart lines. isVisible() is
// false as well when an ancestor is hidden, so the window must be on screen. Callers index the
// result in cart order.
QList<CartLineTile *> tiles(const OrderCartPanel *panel)
{
    QList<CartLineTile *> visible;
    for (CartLineTile *tile : panel->findChildren<CartLineTile *>()) {
        if (tile->isVisible())
            visible.append(tile);
    }
    return visible;
}

// The number is optional: before the first call and again after std::nullopt the subtitle is
// empty, so an old number does not linger.
TEST(OrderCartPanelTest, HeaderShowsTheNextOrderNumberOnceKnown)
{
    CartPanelHarness h;
    EXPECT_EQ(text(h.panel, "cartSubtitle"), QString());
    h.panel->setNextOrderNumber(12);
    EXPECT_EQ(text(h.panel, "cartSubtitle"), QStringLiteral("Order #12"));
    // A language change rewrites the header with the same number.
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers the event before it returns, so the next check already sees the rewritten
    // header. The language itself is not switched, which is why the English text is expected
    // again.
    QCoreApplication::sendEvent(h.panel, &change);
    EXPECT_EQ(text(h.panel, "cartSubtitle"), QStringLiteral("Order #12"));
    h.panel->setNextOrderNumber(std::nullopt);
    EXPECT_EQ(text(h.panel, "cartSubtitle"), QString());
}

TEST(OrderCartPanelTest, EmptyCartShowsZeroTotalsAndStillOffersPlacing)
{
    CartPanelHarness h;
    EXPECT_EQ(text(h.panel, "cartSubtotalValue"), QStringLiteral("$0.00"));
    EXPECT_EQ(text(h.panel, "cartTaxLabel"), QStringLiteral("Tax (0%)"));
    EXPECT_EQ(text(h.panel, "cartTaxValue"), QStringLiteral("$0.00"));
    EXPECT_EQ(text(h.panel, "cartDiscountValue"), QStringLiteral("0%"));
    EXPECT_EQ(text(h.panel, "cartTotalValue"), QStringLiteral("$0.00"));
    EXPECT_TRUE(tiles(h.panel).isEmpty());

    // The empty cart is the place flow's to report, so the button stays live.
    QSignalSpy place(h.panel, &OrderCartPanel::placeOrderRequested);
    auto *button = child<AppButton>(h.panel, "cartPlaceOrderButton");
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(place.count(), 1);

    // The busy flag is set without any new state, so this covers the button alone. The spy must
    // stay at the 1 from the first click.
    h.panel->setBusyForPlacing(true);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->text().isEmpty()); // the spinner instead of the label
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(place.count(), 1);
    h.panel->setBusyForPlacing(false);
    EXPECT_EQ(button->text(), QStringLiteral("Place Order"));
}

// The tax label shows an effective rate over the mixed cart: only the burgers are taxed, 10.00 ×
// 0.16 = 1.60, and 1.60 / 11.00 is 14.55 %. With ten percent off, the burgers count 9.00 and the
// tax is 1.44; 9.90 + 1.44 gives 11.34, and the rate stays at 14.55 %.
TEST(OrderCartPanelTest, TotalsFollowTheCartDiscountAndPricingMode)
{
    struct Case
    {
        const char *name;
        AppliedDiscount discount;
        // A fixed discount of zero reads "$0" while no discount reads "0%", although the money is
        // the same in both rows.
        const char *discountText;
        const char *taxLabel;
        const char *tax;
        const char *total;
    };
    // Burger 2 × 5.00 at 16 % and Cola 1.00 at 0 %: subtotal 11.00.
    const Case cases[] = {
        {"no discount", AppliedDiscount{}, "0%", "Tax (14.55%)", "$1.60", "$12.60"},
        {"ten percent", AppliedDiscount::percentage(10), "10%", "Tax (14.55%)", "$1.44", "$11.34"},
        {"backend discount worth nothing", AppliedDiscount{DiscountType::fixed, 0.0, 7}, "$0", "Tax (14.55%)", "$1.60",
         "$12.60"},
    };
    // One harness serves all the cases: setting a discount replaces the previous one and leaves
    // the cart as it was.
    CartPanelHarness h;
    h.fx.cubit.addProduct(h.fx.product(101));
    h.fx.cubit.addProduct(h.fx.product(101));
    h.fx.cubit.addProduct(h.fx.product(102));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        h.fx.cubit.setAppliedDiscount(c.discount);
        // The subtotal is the sum before the discount, so it is the same in each case.
        EXPECT_EQ(text(h.panel, "cartSubtotalValue"), QStringLiteral("$11.00"));
        EXPECT_EQ(text(h.panel, "cartDiscountValue"), QString::fromUtf8(c.discountText));
        EXPECT_EQ(text(h.panel, "cartTaxLabel"), QString::fromUtf8(c.taxLabel));
        EXPECT_EQ(text(h.panel, "cartTaxValue"), QString::fromUtf8(c.tax));
        EXPECT_EQ(text(h.panel, "cartTotalValue"), QString::fromUtf8(c.total));
    }
}

TEST(OrderCartPanelTest, PricesThatIncludeTaxSayIncluded)
{
    QByteArray inclusive = test::cartCatalogJson();
    // The mode is part of the catalog, which the harness loads in its constructor, so the JSON has
    // to be changed first.
    inclusive.replace(R"("taxPricingMode": "exclusive")", R"("taxPricingMode": "inclusive")");
    CartPanelHarness h({}, inclusive);
    h.fx.cubit.addProduct(h.fx.product(101));
    EXPECT_EQ(text(h.panel, "cartTaxLabel"), QStringLiteral("Tax (16%) incl."));
    // 5.00 × 0.16 = 0.80. The tax is only reported, not added, so the total below stays at 5.00.
    EXPECT_EQ(text(h.panel, "cartTaxValue"), QStringLiteral("$0.80"));
    EXPECT_EQ(text(h.panel, "cartTotalValue"), QStringLiteral("$5.00"));
}

TEST(OrderCartPanelTest, SubmittingTheFieldReactsToEveryOutcome)
{
    enum class Signal { none, misc, configure };
    struct Case
    {
        const char *typed;
        bool withChannel;
        // An empty string means no popup may be showing, since popupMessage() returns the same for
        // none.
        const char *popup;
        Signal signal;
        // The text goes once the entry has led to something: a line added, the miscellaneous item
        // or the options dialog. After a refusal, a blank entry or an ambiguous one it stays as
        // typed.
        bool fieldCleared;
        QStringList cart;
    };
    const Case cases[] = {
        {"COLA", true, "", Signal::none, true, {QStringLiteral("Colax1")}},
        {"nothing like it", true, "Product not found", Signal::none, false, {}},
        {"COLA", false, "Select a payment channel first", Signal::none, false, {}},
        {"   ", true, "", Signal::none, false, {}},
        {"bu", true, "", Signal::none, false, {}}, // Bun, Bundle, Burger: the suggestions decide
        {"0", true, "", Signal::misc, true, {}},
        {"TEA-1", true, "", Signal::configure, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // A new harness per case also removes the popup of the previous case, which would
        // otherwise be read here.
        CartPanelHarness h;
        if (!c.withChannel)
            h.fx.cubit.selectChannel(std::nullopt);
        QSignalSpy misc(h.panel, &OrderCartPanel::miscItemRequested);
        QSignalSpy configure(h.panel, &OrderCartPanel::configureProductRequested);
        h.input()->setFocus();
        QTest::keyClicks(h.input(), QString::fromUtf8(c.typed));
        QTest::keyClick(h.input(), Qt::Key_Return);

        EXPECT_EQ(CartPanelHarness::popupMessage(), QString::fromUtf8(c.popup));
        EXPECT_EQ(misc.count(), c.signal == Signal::misc ? 1 : 0);
        // Fatal, unlike its neighbours, because at(0) below needs a recorded signal.
        ASSERT_EQ(configure.count(), c.signal == Signal::configure ? 1 : 0);
        if (c.signal == Signal::configure) {
            // A barcode names the variant the options dialog opens with.
            EXPECT_EQ(configure.at(0).at(0).value<MenuProductEntity>().id, 100);
            // The signal's second argument is optional; here the barcode "TEA-1" has to resolve to
            // variant 1000 of product 100.
            const auto variant = configure.at(0).at(1).value<std::optional<ProductVariantEntity>>();
            ASSERT_TRUE(variant.has_value());
            EXPECT_EQ(variant->id, 1000);
        }
        EXPECT_EQ(h.input()->text(), c.fieldCleared ? QString() : QString::fromUtf8(c.typed));
        EXPECT_TRUE(h.input()->hasFocus());
        EXPECT_EQ(h.cartNames(), c.cart);
    }
}

TEST(OrderCartPanelTest, TappingASuggestionAsksForTheProductAndResetsTheField)
{
    CartPanelHarness h;
    QSignalSpy add(h.panel, &OrderCartPanel::addProductRequested);
    h.input()->setFocus();
    QTest::keyClicks(h.input(), QStringLiteral("bu"));
    QListWidget *list = h.field()->suggestionList();
    ASSERT_TRUE(list->isVisible());
    // Fatal, because item(0) to item(2) are dereferenced next.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Bun"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Bundle"));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Burger"));
    EXPECT_LE(list->height(), CartProductSearchField::suggestionsMaxHeight);

    // Cart edits replace the state; the text and the suggestions stay.
    h.fx.cubit.addProduct(h.fx.product(102));
    EXPECT_EQ(h.input()->text(), QStringLiteral("bu"));
    EXPECT_EQ(list->count(), 3);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(add.count(), 1);
    // Row 1 was clicked, so this is Bundle's id. The panel only asks for the product; nothing in
    // this test answers the signal.
    EXPECT_EQ(add.at(0).at(0).value<MenuProductEntity>().id, 104);
    EXPECT_TRUE(h.input()->text().isEmpty());
    EXPECT_TRUE(h.input()->hasFocus());
    EXPECT_FALSE(list->isVisible());
}

TEST(OrderCartPanelTest, PermissionsDecideDiscountAndPriceOverride)
{
    struct Case
    {
        const char *name;
        QSet<QString> permissions;
        // Either discount permission is enough to enable the button: the custom one in the second
        // case, the list one in the third.
        bool discount;
        bool overridePrice;
    };
    const Case cases[] = {
        {"none", {}, false, false},
        {"custom discount", {Permissions::discountsCustom}, true, false},
        {"discount from list and price", {Permissions::discountsFromList, Permissions::overridePrice}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CartPanelHarness h(c.permissions);
        h.fx.cubit.addProduct(h.fx.product(102));
        QSignalSpy discount(h.panel, &OrderCartPanel::discountRequested);
        QSignalSpy price(h.panel, &OrderCartPanel::overridePriceRequested);

        auto *button = child<CartActionButton>(h.panel, "cartDiscountButton");
        EXPECT_EQ(button->isEnabled(), c.discount);
        EXPECT_DOUBLE_EQ(button->opacity(), c.discount ? 1.0 : 0.55);
        // The shortcut hint appears only while the button can be used; without permission the
        // tooltip is empty.
        EXPECT_EQ(button->toolTip().contains(QStringLiteral("F6")), c.discount);
        EXPECT_EQ(button->toolTip().isEmpty(), !c.discount);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(discount.count(), c.discount ? 1 : 0);

        ASSERT_EQ(tiles(h.panel).size(), 1);
        CartLineTile *tile = tiles(h.panel).first();
        auto *priceButton = child<QPushButton>(tile, "cartLinePriceButton");
        auto *priceLabel = child<QLabel>(tile, "cartLinePriceLabel");
        // Exactly one of the two shows the price: a button when it may be overridden, a plain
        // label when it may not.
        EXPECT_EQ(priceButton->isVisible(), c.overridePrice);
        EXPECT_EQ(priceLabel->isVisible(), !c.overridePrice);
        EXPECT_EQ(uitest::labelText(tile, c.overridePrice ? QStringLiteral("cartLinePriceButtonText")
                                                          : QStringLiteral("cartLinePriceLabel")),
                  QStringLiteral("$1.00"));
        // The whole amount is shown, not clipped by the button around it.
        auto *amount = child<QLabel>(tile, c.overridePrice ? "cartLinePriceButtonText" : "cartLinePriceLabel");
        EXPECT_GE(amount->width(), amount->fontMetrics().horizontalAdvance(amount->text()));
        // The cast gives both branches a common type, as QPushButton and QLabel pointers do not
        // convert to each other. Clicking the plain label must emit nothing.
        QTest::mouseClick(c.overridePrice ? static_cast<QWidget *>(priceButton) : priceLabel, Qt::LeftButton);
        EXPECT_EQ(price.count(), c.overridePrice ? 1 : 0);
    }
}

TEST(OrderCartPanelTest, LineAndOrderControlsReachTheController)
{
    CartPanelHarness h;
    QSignalSpy edit(h.panel, &OrderCartPanel::editLineRequested);
    QSignalSpy hold(h.panel, &OrderCartPanel::holdRequested);
    QSignalSpy save(h.panel, &OrderCartPanel::saveRequested);
    h.fx.cubit.addProduct(h.fx.product(102));
    h.fx.cubit.addProduct(h.fx.product(101)); // two variants: its options can be edited
    ASSERT_EQ(tiles(h.panel).size(), 2);
    // The pointer is kept across the quantity changes below, so the test also relies on the panel
    // updating a line's tile in place. Once the line has been removed it must not be used again.
    CartLineTile *cola = tiles(h.panel).at(0);
    EXPECT_EQ(uitest::labelText(cola, QStringLiteral("cartLineName")), QStringLiteral("Cola"));
    EXPECT_EQ(uitest::labelText(tiles(h.panel).at(1), QStringLiteral("cartLineName")), QStringLiteral("Burger - Single"));
    EXPECT_EQ(uitest::labelText(tiles(h.panel).at(1), QStringLiteral("cartLineChannel")), QStringLiteral("normal"));

    QTest::mouseClick(child<QToolButton>(cola, "cartLineIncrement"), Qt::LeftButton);
    EXPECT_EQ(h.cartNames(), (QStringList{QStringLiteral("Colax2"), QStringLiteral("Burger - Singlex1")}));
    EXPECT_EQ(uitest::labelText(cola, QStringLiteral("cartLineQuantity")), QStringLiteral("2"));
    // The line price is one unit's.
    EXPECT_EQ(uitest::labelText(cola, QStringLiteral("cartLinePriceButtonText")), QStringLiteral("$1.00"));
    QTest::mouseClick(child<QToolButton>(cola, "cartLineDecrement"), Qt::LeftButton);
    EXPECT_EQ(h.cartNames(), (QStringList{QStringLiteral("Colax1"), QStringLiteral("Burger - Singlex1")}));

    // Only a line with options is tappable.
    QTest::mouseClick(child<QLabel>(cola, "cartLineName"), Qt::LeftButton);
    EXPECT_EQ(edit.count(), 0);
    QTest::mouseClick(child<QLabel>(tiles(h.panel).at(1), "cartLineName"), Qt::LeftButton);
    ASSERT_EQ(edit.count(), 1);
    // The signal carries the whole cart line, not just an id or a row.
    EXPECT_EQ(edit.at(0).at(0).value<CartLineEntity>().product.id, 101);

    // At quantity 1 "−" removes the line; the tile goes with it.
    QTest::mouseClick(child<QToolButton>(cola, "cartLineDecrement"), Qt::LeftButton);
    EXPECT_EQ(h.cartNames(), QStringList{QStringLiteral("Burger - Singlex1")});
    EXPECT_EQ(tiles(h.panel).size(), 1);
    // The remaining tile is looked up again, because it moved to index 0 when the Cola line went.
    QTest::mouseClick(child<QToolButton>(tiles(h.panel).at(0), "cartLineRemove"), Qt::LeftButton);
    EXPECT_TRUE(h.cartNames().isEmpty());

    h.fx.cubit.addProduct(h.fx.product(102));
    h.fx.cubit.setAppliedDiscount(AppliedDiscount::percentage(5));
    QTest::mouseClick(child<QToolButton>(h.panel, "cartClearButton"), Qt::LeftButton);
    EXPECT_TRUE(h.cartNames().isEmpty());
    // Clearing drops the discount along with the lines, so the 5 % set above is gone.
    EXPECT_EQ(text(h.panel, "cartDiscountValue"), QStringLiteral("0%"));

    // The cart is empty at this point, and holding and saving are still requested: the panel does
    // not filter them on an empty cart.
    QTest::mouseClick(child<QPushButton>(h.panel, "cartHoldButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(h.panel, "cartSaveButton"), Qt::LeftButton);
    auto *drawer = child<CartActionButton>(h.panel, "cartDrawerButton");
    EXPECT_TRUE(drawer->isEnabled());
    QTest::mouseClick(drawer, Qt::LeftButton);
    EXPECT_EQ(hold.count(), 1);
    EXPECT_EQ(save.count(), 1);
}

TEST(OrderCartPanelTest, SwitchingTheLanguageRewritesTheTexts)
{
    CartPanelHarness h;
    h.fx.cubit.addProduct(h.fx.product(102));
    // Fixes the starting language, so that the first toggle leads to Arabic whatever ran before.
    AppLanguage::sync(QStringLiteral("en"));
    LocaleCubit locale;
    AppLocaleScope scope(locale);
    locale.toggle();
    EXPECT_EQ(text(h.panel, "cartTitle"), QStringLiteral("الطلب الحالي"));
    EXPECT_EQ(text(h.panel, "cartSubtotalLabel"), QStringLiteral("المجموع الفرعي"));
    // The product name changes as well, so an existing tile has to be rewritten along with the
    // fixed labels.
    EXPECT_EQ(uitest::labelText(tiles(h.panel).at(0), QStringLiteral("cartLineName")), QStringLiteral("كولا"));
    EXPECT_TRUE(h.input()->placeholderText().startsWith(QStringLiteral("أضف بالاسم أو الباركود")));
    // Toggling back checks the return path and leaves the language at English, which the names and
    // labels expected by other tests depend on.
    locale.toggle();
    EXPECT_EQ(text(h.panel, "cartTitle"), QStringLiteral("Current Order"));
    EXPECT_EQ(uitest::labelText(tiles(h.panel).at(0), QStringLiteral("cartLineName")), QStringLiteral("Cola"));
}

} // namespace
