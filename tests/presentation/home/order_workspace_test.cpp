// The order workspace's flows over the real controller, stores and dialogs, with the scripted
// loopback backend; printing is the one seam (its answer is what the flow reports).
#include "home_fixture.h"

#include "../../core/ui/ui_test_support.h"

#include "core/localization/s.h"
#include "data/core/dto/json_readers.h"
#include "core/widgets/status_popup.h"
#include "presentation/order/dialogs/hold_order_name_dialog.h"
#include "presentation/order/dialogs/place_order_result_dialog.h"
#include "presentation/order/dialogs/select_payment_method_dialog.h"
#include "presentation/order/menu_cubit.h"
#include "presentation/order/menu_panel/order_menu_panel.h"
#include "presentation/order/order_workspace.h"
#include "presentation/order/printing/placed_order_printer.h"

#include <QApplication>

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using test::HomeFixture;
using Response = test::HttpFixtureServer::Response;

namespace {

template<typename Dialog>
Dialog *waitForDialog()
{
    Dialog *found = nullptr;
    test::waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

QString popupText()
{
    StatusPopupView *popup = StatusPopup::current();
    return popup ? popup->message() : QString();
}

// The workspace in a shown window, with a printing step that records its jobs and answers `printResult`.
struct ShownWorkspace
{
    explicit ShownWorkspace(HomeFixture &f) : fixture(f)
    {
        services.session = &f.base.session;
        services.paymentMethods = &f.paymentMethods;
        services.print = [this](PlacedOrderPrintJob job) -> QCoro::Task<bool> {
            printed.append(job.placedOrder.id);
            co_return printResult;
        };
        workspace = new OrderWorkspace(f.base.cubit, services);
        window = uitest::shownWindow(workspace, {1440, 900});
        window->activateWindow();
        workspace->setOrderLayout(OrderLayout::fromSize(1440, 900));
        QApplication::setActiveWindow(window.get());
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }

    MenuCubit &cubit() const { return fixture.base.cubit; }
    qsizetype ordersSent() const { return fixture.base.env.backend.requestsTo(HomeFixture::bulkPath).size(); }

    HomeFixture &fixture;
    OrderWorkspaceServices services;
    OrderWorkspace *workspace = nullptr;
    std::unique_ptr<QWidget> window;
    QStringList printed;
    bool printResult = true;
};

} // namespace

TEST(OrderWorkspaceTest, WithoutAChannelTapF5AndF10OnlyAskForOne)
{
    HomeFixture f;
    ShownWorkspace shown(f);
    shown.cubit().selectChannel(1);
    shown.cubit().addProduct(f.base.product(102));
    shown.cubit().selectChannel(std::nullopt);
    ASSERT_FALSE(shown.cubit().state().cart.isEmpty());

    const QList<std::function<void()>> attempts{
        [&] { test::await(shown.workspace->addCatalogProduct(f.base.product(102))); },
        [&] { shown.press(Qt::Key_F5); },
        [&] { shown.press(Qt::Key_F10); },
    };
    for (qsizetype i = 0; i < attempts.size(); ++i) {
        StatusPopup::show(QStringLiteral("before %1").arg(i));
        attempts.at(i)();
        EXPECT_EQ(popupText(), S::orderCartSelectChannelToAdd()) << i;
    }
    EXPECT_EQ(shown.cubit().state().cart.size(), 1);
    EXPECT_EQ(shown.ordersSent(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(OrderWorkspaceTest, OnlyTheNormalChannelAsksForAPaymentMethodAndCancellingPlacesNothing)
{
    HomeFixture f;
    f.base.session.setChannels({ChannelEntity{1, QStringLiteral("Counter"), QStringLiteral("NoRmAl"), true},
                                ChannelEntity{2, QStringLiteral("Delivery"), QStringLiteral("delivery"), true}});
    f.base.session.setPaymentMethods({PaymentMethodEntity{4, QStringLiteral("Cash"), 1, true}});
    f.acceptOrders(7);
    ShownWorkspace shown(f);
    shown.cubit().selectChannel(1);
    shown.cubit().addProduct(f.base.product(102));

    shown.press(Qt::Key_F10);
    auto *payment = waitForDialog<SelectPaymentMethodDialog>();
    ASSERT_NE(payment, nullptr);
    payment->reject();
    test::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(shown.cubit().state().cart.size(), 1);
    EXPECT_EQ(shown.ordersSent(), 0);

    shown.press(Qt::Key_F10);
    payment = waitForDialog<SelectPaymentMethodDialog>();
    ASSERT_NE(payment, nullptr);
    payment->confirm();
    auto *result = waitForDialog<PlaceOrderResultDialog>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->state(), PlaceOrderResultDialog::State::success);
    EXPECT_EQ(shown.ordersSent(), 1);
    const Json body = JsonRead::parse(f.base.env.backend.requestsTo(HomeFixture::bulkPath).first().body);
    EXPECT_EQ(body["orders"][0]["payment"]["payment_method_id"], 4);
    result->accept();

    // A channel whose slug and name are other words places at once.
    shown.cubit().selectChannel(2);
    shown.cubit().addProduct(f.base.product(102));
    shown.press(Qt::Key_F10);
    result = waitForDialog<PlaceOrderResultDialog>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(shown.ordersSent(), 2);
    result->accept();
}

TEST(OrderWorkspaceTest, F10TwiceQuicklyPlacesOneOrderAndAPrintFailureIsToldAfterTheResult)
{
    HomeFixture f;
    Response slow = Response::json(200, HomeFixture::acceptedOrder(9));
    slow.delay = std::chrono::milliseconds(300);
    f.base.env.backend.on("POST", HomeFixture::bulkPath, slow);
    ShownWorkspace shown(f);
    shown.printResult = false;
    shown.cubit().selectChannel(2);
    shown.cubit().addProduct(f.base.product(102));

    shown.press(Qt::Key_F10);
    shown.press(Qt::Key_F10);
    EXPECT_TRUE(shown.workspace->isBusyForPlacing());
    auto *result = waitForDialog<PlaceOrderResultDialog>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(shown.ordersSent(), 1);
    EXPECT_EQ(shown.printed, QStringList{QStringLiteral("9")});
    EXPECT_NE(popupText(), S::orderReceiptPrintFailed());
    result->accept();
    EXPECT_TRUE(test::waitUntil([] { return popupText() == S::orderReceiptPrintFailed(); }));
    EXPECT_TRUE(shown.cubit().state().cart.isEmpty());
}

TEST(OrderWorkspaceTest, SavingAsksForANameAndReportsTheOutcome)
{
    HomeFixture f;
    ShownWorkspace shown(f);
    shown.press(Qt::Key_F8);
    EXPECT_EQ(popupText(), S::orderSaveEmptyCart());
    shown.press(Qt::Key_F7);
    EXPECT_EQ(popupText(), S::orderHoldEmptyCart());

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
        test::waitUntil([] { return QApplication::activeModalWidget() == nullptr; });
    };
    saveAs(QStringLiteral("  Table 4 "));
    EXPECT_TRUE(test::waitUntil([] { return popupText() == S::orderSaveSuccess(); }));
    ASSERT_EQ(shown.cubit().state().heldOrders.size(), 1);
    EXPECT_EQ(shown.cubit().state().heldOrders.first().name, QStringLiteral("Table 4"));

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

    shown.workspace->setActive(false);
    shown.press(Qt::Key_F9);
    EXPECT_FALSE(shown.cubit().state().favoritesOnly);
    shown.workspace->setActive(true);
    shown.press(Qt::Key_F9);
    EXPECT_TRUE(shown.cubit().state().favoritesOnly);
    shown.press(Qt::Key_F9);

    // F3 focuses the menu search with its text selected; Ctrl+Delete there edits the text.
    QLineEdit *search = shown.workspace->menuPanel()->searchField();
    search->setText(QStringLiteral("cola tea"));
    shown.press(Qt::Key_F3);
    ASSERT_TRUE(test::waitUntil([&] { return search->hasFocus() && search->selectedText() == search->text(); }));
    search->setCursorPosition(search->text().size());
    shown.press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(shown.cubit().state().cart.size(), 1);

    search->clearFocus();
    shown.window->setFocus();
    shown.press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(shown.cubit().state().cart.isEmpty());
}
