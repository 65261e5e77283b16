// The order workspace's flows over the real controller, stores and dialogs, with the scripted
// loopback backend; printing is the one seam (its answer is what the flow reports).
#include "home_fixture.h"

#include "../../core/ui/ui_test_support.h"

#include "core/app_shell/app_update_overlay.h"
#include "core/app_update/app_update_controller.h"
#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "core/utils/url_launcher_helper.h"
#include "core/widgets/pos_key_scope.h"
#include "data/core/dto/json_readers.h"
#include "core/widgets/status_popup.h"
#include "presentation/order/cart_panel/cart_product_search_field.h"
#include "presentation/order/cart_panel/order_cart_panel.h"
#include "presentation/order/dialogs/hold_order_name_dialog.h"
#include "presentation/order/dialogs/place_order_result_dialog.h"
#include "presentation/order/dialogs/select_payment_method_dialog.h"
#include "presentation/order/menu_cubit.h"
#include "presentation/order/menu_panel/menu_product_grid.h"
#include "presentation/order/menu_panel/menu_product_grid_model.h"
#include "presentation/order/menu_panel/order_menu_panel.h"
#include "presentation/order/order_workspace.h"
#include "presentation/order/printing/placed_order_printer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using test::HomeFixture;
using Response = test::HttpFixtureServer::Response;

namespace {

// Polls the application's widgets until a visible one of the requested type turns up, so a flow
// that opens its dialog asynchronously needs no fixed sleep. Returns null if the wait ends without
// one, hence the ASSERT_NE after the calls. A dialog of the same type must be closed before the
// next wait, or the old one can be found again.
template<typename Dialog>
Dialog *waitForDialog()
{
    Dialog *found = nullptr;
    test::waitUntil([&] {
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

// With no popup showing this gives an empty string, so comparing it with a message fails cleanly
// instead of dereferencing null.
QString popupText()
{
    StatusPopupView *popup = StatusPopup::current();
    return popup ? popup->message() : QString();
}

// The workspace in a shown window, with a printing step that records its jobs and answers `printResult`.
struct ShownWorkspace
{
    // With `updates`, the workspace sits inside the update overlay, as every page does in the shell.
    explicit ShownWorkspace(HomeFixture &f, AppUpdateController *updates = nullptr)
        : fixture(f),
          services{f.base.session,
                   f.locale,
                   f.paymentMethods,
                   std::shared_ptr<DiscountsRepository>(std::shared_ptr<void>(), &f.discounts),
                   f.noInternet,
                   [this](PlacedOrderPrintJob job) -> QCoro::Task<bool> {
                       // The id is recorded before the answer is given, so a job that reports
                       // failure still appears in `printed`.
                       printed.append(job.placedOrder.id);
                       if (takesOrderNumber) {
                           // As the real printing step does before it prints.
                           QCoro::Task<int> taking = fixture.localSettings.takeNextDailyOrderNumber();
                           co_await std::move(taking);
                       }
                       co_return printResult;
                   },
                   f.localSettings}
    {
        // The printing lambda in `services` captures `this`, so a ShownWorkspace has to stay where
        // it was constructed; copying or moving it would leave the lambda pointing at the old
        // object.
        workspace = new OrderWorkspace(f.base.cubit, services);
        QWidget *content = workspace;
        if (updates)
            content = overlay = new AppUpdateOverlay(workspace, *updates);
        window = uitest::shownWindow(content, {1440, 900});
        // QApplication::focusWidget() is null while the application has no active window, so the
        // window is activated here and named active again below, before any key is sent.
        window->activateWindow();
        // The layout is given the same 1440 by 900 as the window, so the panels are arranged for
        // the size they are shown at.
        workspace->setOrderLayout(OrderLayout::fromSize(1440, 900));
        QApplication::setActiveWindow(window.get());
    }

    // Sends the key where the toolkit would: to the widget holding focus, or to the window when
    // nothing has it. The target is looked up again on each press, because an earlier key may have
    // moved focus or opened a dialog.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }

    MenuCubit &cubit() const { return fixture.base.cubit; }
    // Counts the order requests that reached the scripted backend since the fixture was built. The
    // count is cumulative, so a second successful order in one test reads 2.
    qsizetype ordersSent() const { return fixture.base.env.backend.requestsTo(HomeFixture::bulkPath).size(); }

    HomeFixture &fixture;
    // The discounts shared_ptr in here is built over an empty owner: it points at the fixture's
    // object without owning it, so the fixture must outlive this struct.
    OrderWorkspaceServices services;
    OrderWorkspace *workspace = nullptr;
    // Stays null unless the constructor was given an update controller.
    AppUpdateOverlay *overlay = nullptr;
    // Declared after `services`, so the window is destroyed before them.
    std::unique_ptr<QWidget> window;
    QStringList printed;
    // What the printing step answers. It is read when the job runs, so a test can change it after
    // construction.
    bool printResult = true;
    // When set, the printing step consumes a daily order number before answering, which is what
    // moves the cart header on.
    bool takesOrderNumber = false;
};

// Reads the header label by object name and dereferences it unchecked, so the label named
// cartSubtitle must exist in the cart panel.
QString cartHeader(const ShownWorkspace &shown)
{
    return shown.workspace->cartPanel()->findChild<QLabel *>(QStringLiteral("cartSubtitle"))->text();
}

} // namespace

TEST(OrderWorkspaceTest, WithoutAChannelTapF5AndF10OnlyAskForOne)
{
    HomeFixture f;
    ShownWorkspace shown(f);
    // A channel is chosen just long enough to fill the cart. Clearing it afterwards leaves the
    // product in place, so F10 below is refused for the missing channel and not for an empty cart.
    shown.cubit().selectChannel(1);
    shown.cubit().addProduct(f.base.product(102));
    shown.cubit().selectChannel(std::nullopt);
    ASSERT_FALSE(shown.cubit().state().cart.isEmpty());

    // The attempts are stored as callables so that each runs after the popup has been reset in the
    // loop.
    const QList<std::function<void()>> attempts{
        [&] { test::await(shown.workspace->addCatalogProduct(f.base.product(102))); },
        [&] { shown.press(Qt::Key_F5); },
        [&] { shown.press(Qt::Key_F10); },
    };
    for (qsizetype i = 0; i < attempts.size(); ++i) {
        // A marker popup replaces the message of the previous attempt; without it, one attempt's
        // message could pass for the next one's.
        StatusPopup::show(QStringLiteral("before %1").arg(i));
        attempts.at(i)();
        EXPECT_EQ(popupText(), S::orderCartSelectChannelToAdd()) << i;
    }
    EXPECT_EQ(shown.cubit().state().cart.size(), 1);
    EXPECT_EQ(shown.ordersSent(), 0);
    EXPECT_EQ(uitest::openDialog(), nullptr);
}

TEST(OrderWorkspaceTest, OnlyTheNormalChannelAsksForAPaymentMethodAndCancellingPlacesNothing)
{
    HomeFixture f;
    // The slug is in mixed case on purpose: the payment question must still appear, so the match
    // on "normal" cannot depend on case.
    f.base.session.setChannels({ChannelEntity{1, QStringLiteral("Counter"), QStringLiteral("NoRmAl"), true},
                                ChannelEntity{2, QStringLiteral("Delivery"), QStringLiteral("delivery"), true}});
    // Id 4 is the value looked for in the request body further down.
    f.base.session.setPaymentMethods({PaymentMethodEntity{4, QStringLiteral("Cash"), 1, true}});
    f.acceptOrders(7);
    ShownWorkspace shown(f);
    shown.cubit().selectChannel(1);
    shown.cubit().addProduct(f.base.product(102));

    shown.press(Qt::Key_F10);
    auto *payment = waitForDialog<SelectPaymentMethodDialog>();
    ASSERT_NE(payment, nullptr);
    // Rejecting the payment dialog has to end the flow with the cart kept, so that the second F10
    // can place the same cart.
    payment->reject();
    // Gives a request wrongly sent after the cancel time to reach the backend before the zero
    // count is checked.
    test::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(shown.cubit().state().cart.size(), 1);
    EXPECT_EQ(shown.ordersSent(), 0);

    shown.press(Qt::Key_F10);
    payment = waitForDialog<SelectPaymentMethodDialog>();
    ASSERT_NE(payment, nullptr);
    // Confirms without picking a method first; the one active method is what ends up in the order.
    payment->confirm();
    auto *result = waitForDialog<PlaceOrderResultDialog>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->state(), PlaceOrderResultDialog::State::success);
    EXPECT_EQ(shown.ordersSent(), 1);
    // The cancelled attempt sent nothing, so the first recorded request belongs to the confirmed
    // order.
    const Json body = JsonRead::parse(f.base.env.backend.requestsTo(HomeFixture::bulkPath).first().body);
    EXPECT_EQ(body["orders"][0]["payment"]["payment_method_id"], 4);
    // Closes this result so that the next wait for the same dialog type finds the second order's
    // result.
    result->accept();

    // A channel whose slug and name are other words places at once.
    shown.cubit().selectChannel(2);
    shown.cubit().addProduct(f.base.product(102));
    shown.press(Qt::Key_F10);
    // Nothing here answers a payment dialog, so if one opened for this channel the result would
    // not appear and the wait would return null.
    result = waitForDialog<PlaceOrderResultDialog>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(shown.ordersSent(), 2);
    result->accept();
}

TEST(OrderWorkspaceTest, F10TwiceQuicklyPlacesOneOrderAndAPrintFailureIsToldAfterTheResult)
{
    HomeFixture f;
    // The reply is held for 300 ms so that the second F10 arrives while the first order is still
    // in flight.
    Response slow = Response::json(200, HomeFixture::acceptedOrder(9));
    slow.delay = std::chrono::milliseconds(300);
    f.base.env.backend.on("POST", HomeFixture::bulkPath, slow);
    ShownWorkspace shown(f);
    shown.printResult = false;
    shown.cubit().selectChannel(2);
    shown.cubit().addProduct(f.base.product(102));

    shown.press(Qt::Key_F10);
    shown.press(Qt::Key_F10);
    // Checked straight after the key presses, before waiting on anything, so the busy flag must
    // already be set when F10 returns.
    EXPECT_TRUE(shown.workspace->isBusyForPlacing());
    auto *result = waitForDialog<PlaceOrderResultDialog>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(shown.ordersSent(), 1);
    // The id 9 comes from the accepted reply. One entry shows that the second F10 started no
    // second print job.
    EXPECT_EQ(shown.printed, QStringList{QStringLiteral("9")});
    // The print step has already answered false by now, but the message must wait until the result
    // dialog is closed, as the accept below shows.
    EXPECT_NE(popupText(), S::orderReceiptPrintFailed());
    result->accept();
    EXPECT_TRUE(test::waitUntil([] { return popupText() == S::orderReceiptPrintFailed(); }));
    EXPECT_TRUE(shown.cubit().state().cart.isEmpty());
}

TEST(OrderWorkspaceTest, CartHeaderShowsTheNextDailyOrderNumberAndFollowsEachPlacedOrder)
{
    HomeFixture f;
    // Two orders were printed today before this screen opened.
    test::await(f.localSettings.takeNextDailyOrderNumber());
    test::await(f.localSettings.takeNextDailyOrderNumber());
    f.acceptOrders(9);
    ShownWorkspace shown(f);
    // Without this the scripted printing step would leave the daily counter alone and the header
    // would stay at #3.
    shown.takesOrderNumber = true;
    // Two numbers were taken above, so the next is 3. The header is waited for because the number
    // arrives asynchronously.
    ASSERT_TRUE(test::waitUntil([&] { return cartHeader(shown) == QStringLiteral("Order #3"); })) << cartHeader(shown).toStdString();
    // Reading it again takes nothing.
    shown.workspace->refreshOrderNumber();
    shown.workspace->refreshOrderNumber();
    // Peeking leaves the counter unchanged, so 3 here shows that neither the workspace opening nor
    // the two refreshes used a number up.
    EXPECT_EQ(test::await(f.localSettings.peekNextDailyOrderNumber()), 3);

    shown.cubit().selectChannel(2);
    shown.cubit().addProduct(f.base.product(102));
    shown.press(Qt::Key_F10);
    auto *result = waitForDialog<PlaceOrderResultDialog>();
    ASSERT_NE(result, nullptr);
    // The header must move to #4 while the result dialog is still open; it is accepted only
    // afterwards.
    EXPECT_TRUE(test::waitUntil([&] { return cartHeader(shown) == QStringLiteral("Order #4"); })) << cartHeader(shown).toStdString();
    result->accept();
    // The counter went from 3 to 4, so placing one order took exactly one number.
    EXPECT_EQ(test::await(f.localSettings.peekNextDailyOrderNumber()), 4);
}

TEST(OrderWorkspaceTest, SavingAsksForANameAndReportsTheOutcome)
{
    HomeFixture f;
    ShownWorkspace shown(f);
    // On an empty cart both keys answer with a message of their own, even though no channel has
    // been selected yet.
    shown.press(Qt::Key_F8);
    EXPECT_EQ(popupText(), S::orderSaveEmptyCart());
    shown.press(Qt::Key_F7);
    EXPECT_EQ(popupText(), S::orderHoldEmptyCart());

    // Runs one full save: fills the cart, opens the name dialog with F8, types the name and
    // submits. A failed ASSERT returns from this lambda alone, not from the test. The closing wait
    // lets the dialog go before the caller checks the outcome.
    const auto saveAs = [&](const QString &name) {
        shown.cubit().selectChannel(1);
        shown.cubit().addProduct(f.base.product(102));
        shown.press(Qt::Key_F8);
        auto *dialog = waitForDialog<HoldOrderNameDialog>();
        ASSERT_NE(dialog, nullptr);
        auto *field = dialog->findChild<QLineEdit *>();
        ASSERT_NE(field, nullptr);
        field->setText(name);
        dialog->submit();
        test::waitUntil([] { return uitest::openDialog() == nullptr; });
    };
    // The spaces around the name are deliberate: the held order must be stored as "Table 4".
    saveAs(QStringLiteral("  Table 4 "));
    EXPECT_TRUE(test::waitUntil([] { return popupText() == S::orderSaveSuccess(); }));
    ASSERT_EQ(shown.cubit().state().heldOrders.size(), 1);
    EXPECT_EQ(shown.cubit().state().heldOrders.first().name, QStringLiteral("Table 4"));

    // This equals the trimmed form of the first name, so it is refused as a duplicate and the cart
    // stays as it was.
    saveAs(QStringLiteral("Table 4"));
    EXPECT_TRUE(test::waitUntil([] { return popupText() == S::orderSaveDuplicateName(); }));
    EXPECT_EQ(shown.cubit().state().cart.size(), 1);
}

TEST(OrderWorkspaceTest, FunctionKeysActOnlyWhileActiveAndCtrlDeleteStaysWithAFocusedField)
{
    HomeFixture f;
    ShownWorkspace shown(f);
    shown.cubit().selectChannel(1);
    shown.cubit().addProduct(f.base.product(102));

    // While the workspace is inactive F9 must leave the favourites filter alone; the same key
    // after reactivation proves that it works otherwise.
    shown.workspace->setActive(false);
    shown.press(Qt::Key_F9);
    EXPECT_FALSE(shown.cubit().state().favoritesOnly);
    shown.workspace->setActive(true);
    shown.press(Qt::Key_F9);
    EXPECT_TRUE(shown.cubit().state().favoritesOnly);
    // Switches the favourites filter back off before the search steps.
    shown.press(Qt::Key_F9);

    // F3 focuses the menu search with its text selected; Ctrl+Delete there edits the text.
    QLineEdit *search = shown.workspace->menuPanel()->searchField();
    search->setText(QStringLiteral("cola tea"));
    shown.press(Qt::Key_F3);
    ASSERT_TRUE(test::waitUntil([&] { return search->hasFocus() && search->selectedText() == search->text(); }));
    // Moving the cursor drops the selection F3 made. At the end of the text Ctrl+Delete has
    // nothing left to remove, yet the key must still belong to the field and not clear the cart.
    search->setCursorPosition(search->text().size());
    shown.press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(shown.cubit().state().cart.size(), 1);

    // Takes focus off the text field, so the same Ctrl+Delete now reaches the workspace and clears
    // the cart.
    search->clearFocus();
    shown.window->setFocus();
    shown.press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(shown.cubit().state().cart.isEmpty());
}

namespace {

// Renders each cart line as name, "x" and quantity in cart order, for example "Bunx1". Repeats of
// a product that were merged into one line show up as "Colax2", so one comparison covers products,
// quantities and order.
QStringList cartNames(const MenuCubit &cubit)
{
    QStringList names;
    for (const CartLineEntity &line : cubit.state().cart)
        names.append(QStringLiteral("%1x%2").arg(line.orderName(AppLanguage::current())).arg(line.quantity));
    return names;
}

// The controls of the two panels that edit, park or place the cart.
const char *const cartEditControls[] = {"cartClearButton",   "cartHoldButton",    "cartSaveButton",
                                        "cartDiscountButton", "cartLineIncrement", "cartLineDecrement",
                                        "cartLineRemove",     "cartLinePriceButton", "menuMiscItemChip"};

} // namespace

// While "placing…" runs, nothing edits, parks or places the cart being placed: keys and buttons do
// nothing, product taps are ignored, and scans are kept and go into the next cart once it is done.
TEST(OrderWorkspaceTest, PlacingFreezesTheCartAndKeepsScansForTheNextOne)
{
    HomeFixture f;
    // Grants the price and discount permissions, so that the buttons being off below comes from
    // the lock and not from missing rights. The last loop checks that they come back on.
    f.base.session.setPermissions({Permissions::overridePrice, Permissions::discountsCustom});
    Response slow = Response::json(200, HomeFixture::acceptedOrder(9));
    slow.delay = std::chrono::milliseconds(1500); // room for every key and click below
    f.base.env.backend.on("POST", HomeFixture::bulkPath, slow);
    ShownWorkspace shown(f);
    shown.cubit().selectChannel(2); // delivery: no payment method to ask for
    shown.cubit().addProduct(f.base.product(103));
    ASSERT_EQ(cartNames(shown.cubit()), QStringList{QStringLiteral("Bunx1")});
    OrderCartPanel *cart = shown.workspace->cartPanel();
    OrderMenuPanel *menu = shown.workspace->menuPanel();
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();

    shown.press(Qt::Key_F10);
    // Asserted right after the key, with no wait: the lock has to be in place before F10 returns,
    // or the next key could still change the cart.
    ASSERT_TRUE(shown.cubit().state().isPlacingOrder);
    EXPECT_TRUE(cart->isCartLocked());
    EXPECT_TRUE(menu->isCartLocked());

    // Keys: parking, the discount, the miscellaneous item, clearing and placing again do nothing.
    for (const int key : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F6, Qt::Key_F5, Qt::Key_F10}) {
        shown.press(key);
        EXPECT_EQ(uitest::openDialog(), nullptr) << key;
    }
    shown.press(Qt::Key_Delete, Qt::ControlModifier);
    // Buttons: off, and a click on them does nothing.
    for (const char *name : cartEditControls) {
        SCOPED_TRACE(name);
        // The line buttons exist because the cart holds one line; with an empty cart this lookup
        // could return null.
        auto *button = shown.workspace->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
        // The click is sent although the button is disabled. Any effect would show up in the
        // dialog, cart and held order checks that follow.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_FALSE(shown.workspace->findChild<QAbstractButton *>(QStringLiteral("cartPlaceOrderButton"))->isEnabled());
    EXPECT_FALSE(menu->channelDropdown()->isEnabled());
    // A product card tap.
    MenuProductGrid *grid = menu->productGrid();
    // Pins down which product sits at index 2, so the tap below is known to land on 102 and not on
    // an empty spot.
    ASSERT_EQ(grid->productModel()->productAt(2).id, 102);
    // The grid is a scrolling view, so the click goes to its viewport, where mouse events are
    // received.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(2).center().toPoint());
    EXPECT_EQ(uitest::openDialog(), nullptr);
    EXPECT_EQ(cartNames(shown.cubit()), QStringList{QStringLiteral("Bunx1")});

    // Scans: one with no text field focused (the clicks left the focus on the grid), one into the cart
    // field (F2) ended by Enter. Both are kept.
    ASSERT_FALSE(PosKeyScope::textFieldHasFocus());
    // With no text field focused, the characters go to the focused widget or the window, as a
    // scanner's would.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : shown.window.get();
    QTest::keyClicks(target, QStringLiteral("COLA"));
    QTest::keyClick(target, Qt::Key_Return);
    // F2 still works during placing: it only moves focus to the cart field and leaves the cart
    // untouched.
    shown.press(Qt::Key_F2);
    ASSERT_TRUE(cart->searchField()->hasFocus());
    QTest::keyClicks(cart->searchField(), QStringLiteral("COLA"));
    QTest::keyClick(cart->searchField(), Qt::Key_Return);
    // The same code is kept twice. Dropping the duplicate would lose a scanned item, and the final
    // quantity of 2 depends on both.
    EXPECT_EQ(cart->searchBox()->heldCodes(), (QStringList{QStringLiteral("COLA"), QStringLiteral("COLA")}));
    EXPECT_TRUE(cart->searchField()->text().isEmpty());
    EXPECT_EQ(cartNames(shown.cubit()), QStringList{QStringLiteral("Bunx1")});
    EXPECT_TRUE(shown.cubit().state().isPlacingOrder); // all of it happened while placing

    // The order placed is the cart as it was; the result dialog holds the kept scans back.
    auto *result = waitForDialog<PlaceOrderResultDialog>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(shown.ordersSent(), 1);
    const Json body = JsonRead::parse(f.base.env.backend.requestsTo(HomeFixture::bulkPath).first().body);
    // One item in the request means that neither the tap nor the scans slipped into the order
    // being sent.
    EXPECT_EQ(body["orders"][0]["items"].size(), 1u);
    EXPECT_TRUE(shown.cubit().state().heldOrders.isEmpty());
    EXPECT_TRUE(shown.cubit().state().onHoldOrders.isEmpty());
    // Waits three retry intervals with the result dialog open. The cart is already unlocked, as
    // checked next, so it is the dialog that keeps the scans waiting.
    test::spin(std::chrono::milliseconds(3 * CartProductSearchField::heldRetryMs));
    EXPECT_TRUE(shown.cubit().state().cart.isEmpty());
    EXPECT_FALSE(cart->isCartLocked());
    result->accept();
    EXPECT_TRUE(test::waitUntil([&] { return cart->searchBox()->heldCodes().isEmpty(); }));
    // Both kept scans land in the fresh cart as one line of quantity 2, and the Bun from the
    // placed order is gone.
    EXPECT_EQ(cartNames(shown.cubit()), QStringList{QStringLiteral("Colax2")});
    // Still one order: the Enter ending each scan did not place the new cart.
    EXPECT_EQ(shown.ordersSent(), 1);
    for (const char *name : cartEditControls) {
        EXPECT_TRUE(shown.workspace->findChild<QAbstractButton *>(QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_TRUE(menu->channelDropdown()->isEnabled());
}

// The required-update barrier is modal for the keys and the scanner: nothing under it reacts.
TEST(OrderWorkspaceTest, RequiredUpdateBarrierTakesEveryKeyAndScan)
{
    HomeFixture f;
    f.acceptOrders(7);
    QStringList opened;
    // The opener is shared by the whole process and captures the local `opened` by reference, so
    // it has to be reset at the end of the test.
    UrlLauncherHelper::setOpener([&](const QUrl &url) {
        opened.append(url.toString());
        return true;
    });
    // Declared before the workspace, so it outlives the overlay that was handed a reference to it.
    AppUpdateController updates;
    ShownWorkspace shown(f, &updates);
    shown.cubit().selectChannel(2);
    shown.cubit().addProduct(f.base.product(103));
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    // Before the barrier the keys and the scanner work.
    shown.press(Qt::Key_F9);
    EXPECT_TRUE(shown.cubit().state().favoritesOnly);
    shown.press(Qt::Key_F9);
    ASSERT_FALSE(shown.cubit().state().favoritesOnly);
    QTest::keyClicks(shown.window.get(), QStringLiteral("COLA"));
    QTest::keyClick(shown.window.get(), Qt::Key_Return);
    // Shows that scanning works before the barrier, which gives the unchanged cart later its
    // meaning.
    ASSERT_EQ(cartNames(shown.cubit()), (QStringList{QStringLiteral("Bunx1"), QStringLiteral("Colax1")}));
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();

    // forceUpdate alone has to raise the barrier, since updateAvailable is false here.
    updates.handle(AppUpdateInfo{.forceUpdate = true,
                                 .updateAvailable = false,
                                 .latestVersion = QStringLiteral("9.0.0"),
                                 .currentVersion = QStringLiteral("1.0.0"),
                                 .downloadUrl = QStringLiteral("https://downloads.example.test/pos.exe")});
    ASSERT_TRUE(shown.overlay->barrier()->isVisible());

    // Each of these keys has a visible effect when it gets through: F9 filters, Ctrl+Delete
    // clears, F10 places, F8 and F7 save or hold, F2 and F3 move focus. The expectations below
    // look for those effects.
    shown.press(Qt::Key_F9);
    shown.press(Qt::Key_Delete, Qt::ControlModifier);
    shown.press(Qt::Key_F10);
    shown.press(Qt::Key_F8);
    shown.press(Qt::Key_F7);
    shown.press(Qt::Key_F2);
    shown.press(Qt::Key_F3);
    // A scan, delivered where the toolkit sends keys now (the barrier's alert).
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : shown.window.get();
    QTest::keyClicks(target, QStringLiteral("COLA"));
    QTest::keyClick(target, Qt::Key_Return);
    // Two flush delays, so a scan that had been captured would have reached the cart by now.
    test::spin(std::chrono::milliseconds(2 * CartProductSearchField::flushDelayMs));

    EXPECT_FALSE(shown.cubit().state().favoritesOnly);
    // A leaked scan would read "Colax2" here, and a leaked Ctrl+Delete would leave the list empty.
    EXPECT_EQ(cartNames(shown.cubit()), (QStringList{QStringLiteral("Bunx1"), QStringLiteral("Colax1")}));
    EXPECT_EQ(uitest::openDialog(), nullptr);
    EXPECT_EQ(shown.ordersSent(), 0);
    EXPECT_TRUE(shown.cubit().state().heldOrders.isEmpty());
    EXPECT_TRUE(shown.cubit().state().onHoldOrders.isEmpty());
    EXPECT_FALSE(shown.workspace->cartPanel()->searchField()->hasFocus());
    EXPECT_FALSE(shown.workspace->menuPanel()->searchField()->hasFocus());
    EXPECT_TRUE(shown.workspace->cartPanel()->searchField()->text().isEmpty());
    // The Enter ending the scan must not count as a press on the barrier's download action.
    EXPECT_TRUE(opened.isEmpty());
    // Removes the lambda before `opened` goes out of scope.
    UrlLauncherHelper::setOpener({});
}

// An order dialog, drawn inside the window, keeps the function keys and the scanner from the
// workspace under it; once it is closed both work again.
TEST(OrderWorkspaceTest, AnOpenDialogTakesEveryKeyAndScanUntilItCloses)
{
    HomeFixture f;
    ShownWorkspace shown(f);
    shown.cubit().selectChannel(2);
    shown.cubit().addProduct(f.base.product(103));
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    // A scanner's burst of characters, to whatever has the keys; the field shows a capture at once.
    const auto scan = [&] {
        // The target is looked up on each call, so the burst goes to the dialog while it is open
        // and to the workspace afterwards. No Enter is sent, so the returned text is the capture
        // in progress.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : shown.window.get();
        QTest::keyClicks(target, QStringLiteral("COLA"));
        return shown.workspace->cartPanel()->searchField()->text();
    };

    // The task is kept so that the test can act while the dialog is open and await its end later.
    auto task = PlaceOrderResultDialog::show(shown.workspace, true, false, std::nullopt, std::nullopt);
    auto *dialog = waitForDialog<PlaceOrderResultDialog>();
    ASSERT_NE(dialog, nullptr);
    // The dialog is a child widget and not a window of its own, so window modality cannot be what
    // keeps the keys away from the workspace.
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_EQ(uitest::openDialog(), dialog);
    // Keys follow focus, so the test waits until focus is inside the dialog; pressing earlier
    // could send them to the workspace.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }));
    shown.press(Qt::Key_F9);
    shown.press(Qt::Key_Delete, Qt::ControlModifier);
    shown.press(Qt::Key_F2);
    EXPECT_EQ(scan(), QString());
    test::spin(std::chrono::milliseconds(2 * CartProductSearchField::flushDelayMs));
    EXPECT_FALSE(shown.cubit().state().favoritesOnly);
    EXPECT_EQ(cartNames(shown.cubit()), QStringList{QStringLiteral("Bunx1")});
    EXPECT_TRUE(shown.workspace->cartPanel()->searchField()->text().isEmpty());
    EXPECT_FALSE(shown.workspace->cartPanel()->searchField()->hasFocus());
    EXPECT_TRUE(dialog->isVisible());

    shown.press(Qt::Key_Return); // the dialog's OK
    // Returns once the dialog's flow has finished, so the checks after it do not race with the
    // closing.
    test::await(std::move(task));
    EXPECT_EQ(uitest::openDialog(), nullptr);
    // Drops any focus left after closing, so the next keys start from the window, as they did
    // before the dialog.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    shown.press(Qt::Key_F9);
    EXPECT_TRUE(shown.cubit().state().favoritesOnly);
    shown.press(Qt::Key_F9);
    // The same burst that gave an empty string under the dialog now shows up in the cart field at
    // once.
    EXPECT_EQ(scan(), QStringLiteral("COLA"));
    // Enter completes the scan; the product is waited for because it may be added a little later.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown.window.get(), Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil(
        [&] { return cartNames(shown.cubit()) == QStringList{QStringLiteral("Bunx1"), QStringLiteral("Colax1")}; }));
}
