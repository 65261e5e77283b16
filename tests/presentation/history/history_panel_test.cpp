// The history page as a widget over the real repository and a scripted loopback backend.
#include "support/api_test_env.h"
#include "support/temp_dir.h"

#include "core/app_shell/app_locale_scope.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/s.h"
#include "core/ui/ink.h"
#include "core/ui/ui_test_support.h"
#include "core/session/auth_session_holder.h"
#include "data/core/database/app_database.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/repositories/orders_repository_impl.h"
#include "presentation/history/history_order_card.h"
#include "presentation/history/history_panel.h"
#include "presentation/history/history_refund_dialog.h"

#include "core/widgets/status_popup.h"

#include <QApplication>
#include <QCoroTimer>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using test::ApiTestEnv;
using Response = test::HttpFixtureServer::Response;

namespace {

// N1: three lines, refundable; N2: one line, refundable; N3: fully refunded.
const QByteArray pageAnswer = ApiTestEnv::envelope(R"({"summary":{"totalOrders":3,"totalRevenue":"20","totalRefund":"2","netRevenue":"18"},"orders":[
    {"orderNumber":"N1","orderId":"1","status":"completed","paymentMethod":"Cash","totalPrice":"1234.5","canRefund":true,"totalItems":3,"totalQuantity":"3",
     "items":[{"orderItemId":11,"itemName":"Tea","itemPrice":"1","itemQuantity":"1","itemSubtotal":"1"},
              {"orderItemId":12,"itemName":"Cake","itemPrice":"2","itemQuantity":"1","itemSubtotal":"2"},
              {"orderItemId":13,"itemName":"Soup","itemPrice":"3","itemQuantity":"1","itemSubtotal":"3"}]},
    {"orderNumber":"N2","orderId":"2","status":"completed","totalPrice":"5","canRefund":true,"totalItems":1,
     "items":[{"orderItemId":21,"itemName":"Juice","itemPrice":"5","itemQuantity":"1","itemSubtotal":"5"}]},
    {"orderNumber":"N3","orderId":"3","status":"completed","refundStatus":"fully_refunded","totalPrice":"abc","canRefund":false,"totalItems":1}]})");

// Members are built from top to bottom and destroyed in reverse. So env and database exist before
// the repository that is made from them, and panel, declared last, goes first, while the
// repository, the session and the list its print callback appends to are still there. Keep that
// order when adding members.
struct PanelFixture
{
    PanelFixture()
    {
        // Loaded before the panel is built, since the tests compare literal English texts such as
        // "Refunded" and "Re-Print".
        S::load(QLocale(QLocale::English));
        env.backend.on("GET", "/api/v1/orders/history", Response::json(200, pageAnswer));
        // The path carries the orderId (1), not the order number (N1). Cake has nothing left to
        // refund, which makes it the one line of N1 that gets a pill instead of a check box.
        env.backend.on("GET", "/api/v1/orders/1/refundable-items", Response::json(200, ApiTestEnv::envelope(R"({"order":{"refundableAmount":"6"},"items":[
            {"orderItemId":11,"productName":"Tea","quantity":1,"remainingQuantity":1},
            {"orderItemId":12,"productName":"Cake","quantity":1,"remainingQuantity":0},
            {"orderItemId":13,"productName":"Soup","quantity":1,"remainingQuantity":1}]})")));
        // The order object is empty here: N2 has to unfold even without a refundableAmount.
        env.backend.on("GET", "/api/v1/orders/2/refundable-items", Response::json(200, ApiTestEnv::envelope(
            R"({"order":{},"items":[{"orderItemId":21,"productName":"Juice","quantity":1,"remainingQuantity":1}]})")));
        // The print callback captures this, so the fixture has to stay at one address for as long
        // as the panel lives.
        panel = std::make_unique<HistoryPanel>(
            HistoryPanelDeps{repository, session,
                             [this](Qt::LayoutDirection, OrderReceipt receipt) { return print(std::move(receipt)); }},
            OrderLayout::fromSize(1366, 768), [] {});
        panel->resize(1200, 760);
        panel->show();
        // The orders arrive over the loopback backend after the panel is shown. All three come in
        // one answer, so waiting for N1 is enough for the tests to reach any card. A fatal ASSERT
        // cannot be used in a constructor, so a timeout is recorded and the test goes on.
        EXPECT_TRUE(test::waitUntil([this] { return panel->card(QStringLiteral("N1")) != nullptr; }));
    }

    // Plays the printer. The receipt is recorded before the first suspension, so printed counts
    // the jobs started, and printerWorks is read after it, so the value at the end of the job
    // decides the result.
    QCoro::Task<bool> print(OrderReceipt receipt)
    {
        printed.append(receipt);
        // Keeps the job open long enough for a second reprint of the same order to overlap with
        // it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return printerWorks;
    }

    // Searches the whole widget tree of a card by object name. The card is dereferenced unchecked,
    // so orderNumber must be on the panel. The list shows the moment of the call, which is why the
    // waits below call this again on each poll.
    template<typename T>
    QList<T *> in(const QString &orderNumber, const QString &name) const
    {
        return panel->card(orderNumber)->findChildren<T *>(name);
    }

    // Gives null when the card has no such button, which lets a test tell a button that was not
    // built from one that is disabled.
    QPushButton *button(const QString &orderNumber, const QString &name) const
    {
        const auto found = in<QPushButton>(orderNumber, name);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Clicks the header and waits for the refundable items to reach the cubit's state. That says
    // nothing about the widgets yet, so callers wait separately for check boxes or buttons. On a
    // timeout the ASSERT leaves this helper, not the calling test.
    void unfold(const QString &orderNumber)
    {
        QTest::mouseClick(panel->card(orderNumber)->findChild<QWidget *>(QStringLiteral("historyCardHeader")), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return panel->cubit().state().refundableOf(orderNumber) != nullptr; }));
    }

    ApiTestEnv env;
    TestTempDir dir;
    // Declared after dir, so the database object is destroyed before the temp directory object.
    AppDatabase database{dir.path()};
    // The remote source reaches the scripted backend through env, and both local sources share the
    // one database.
    OrdersRepositoryImpl repository{std::make_shared<ApiOrdersRemoteDataSource>(env.provider->ordersApi()),
                                    std::make_shared<SqlitePendingOrdersLocalDataSource>(database),
                                    std::make_shared<SqliteOrderInvoicesLocalDataSource>(database), [] { return true; }};
    AuthSessionHolder session;
    QList<OrderReceipt> printed;
    // The result that print() hands back; a test clears it to get the failure message.
    bool printerWorks = true;
    std::unique_ptr<HistoryPanel> panel;
};

TEST(HistoryPanelTest, CardsShowCheckBoxesAndEnableTheirButtonsByTheRules)
{
    PanelFixture f;
    // Formats on the folded cards.
    EXPECT_TRUE(f.in<QLabel>(QStringLiteral("N1"), QStringLiteral("historyCardTotal"))[0]->text().contains(QStringLiteral("1,234.500")));
    // N1's "1234.5" is grouped and padded to three decimals, while a total that is not a number is
    // shown as it came.
    EXPECT_TRUE(f.in<QLabel>(QStringLiteral("N3"), QStringLiteral("historyCardTotal"))[0]->text().contains(QStringLiteral("abc")));
    // N3 has the status "completed" as well, so the badge has to follow refundStatus.
    EXPECT_EQ(f.in<QLabel>(QStringLiteral("N3"), QStringLiteral("historyCardBadge"))[0]->text(), QStringLiteral("Refunded"));

    // Three lines, one of them refunded: two check boxes, one pill.
    f.unfold(QStringLiteral("N1"));
    // Items 11 and 13 have one piece left and 12 has none, which makes two boxes and one pill.
    ASSERT_TRUE(test::waitUntil([&] { return f.in<QCheckBox>(QStringLiteral("N1"), QStringLiteral("historyLineCheck")).size() == 2; }));
    EXPECT_EQ(f.in<QLabel>(QStringLiteral("N1"), QStringLiteral("historyRefundedPill")).size(), 1);
    // Nothing is ticked yet, so there is no selection to refund, while refunding everything needs
    // none.
    EXPECT_FALSE(f.button(QStringLiteral("N1"), QStringLiteral("historyRefundSelected"))->isEnabled());
    EXPECT_TRUE(f.button(QStringLiteral("N1"), QStringLiteral("historyRefundAll"))->isEnabled());
    f.in<QCheckBox>(QStringLiteral("N1"), QStringLiteral("historyLineCheck"))[0]->click();
    ASSERT_TRUE(test::waitUntil([&] { return f.button(QStringLiteral("N1"), QStringLiteral("historyRefundSelected"))->isEnabled(); }));
    // The selection is kept by order item id, 11 for Tea, and not by row index.
    EXPECT_TRUE(f.panel->cubit().state().isSelected(QStringLiteral("N1"), 11));

    // One line: neither check boxes nor "Refund Selected", but "Refund All".
    f.unfold(QStringLiteral("N2"));
    // Waiting for this button first matters: the two checks for absent widgets below would also
    // pass on a card whose lines are not built yet.
    ASSERT_TRUE(test::waitUntil([&] { return f.button(QStringLiteral("N2"), QStringLiteral("historyRefundAll")) != nullptr; }));
    EXPECT_TRUE(f.in<QCheckBox>(QStringLiteral("N2"), QStringLiteral("historyLineCheck")).isEmpty());
    EXPECT_EQ(f.button(QStringLiteral("N2"), QStringLiteral("historyRefundSelected")), nullptr);
    EXPECT_TRUE(f.button(QStringLiteral("N2"), QStringLiteral("historyRefundAll"))->isEnabled());
}

TEST(HistoryPanelTest, ReprintPressedTwicePrintsOnceAndAFailureIsReported)
{
    PanelFixture f;
    // Set after the panel was built, so the branch name has to be read from the session at print
    // time. The blanks around it must not reach the receipt.
    f.session.setSession(LoginEntity{}, BranchSelectionEntity{1, QStringLiteral(" Downtown ")});
    f.unfold(QStringLiteral("N1"));
    QPushButton *print = f.button(QStringLiteral("N1"), QStringLiteral("historyPrintButton"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), QStringLiteral("Re-Print"));
    // A QCoro task starts running when it is called, not when it is awaited. The first reprint is
    // therefore still under way when the second one starts.
    QCoro::Task<> first = f.panel->reprint(QStringLiteral("N1"));
    QCoro::Task<> second = f.panel->reprint(QStringLiteral("N1"));
    // Both tasks have to end before the receipts are counted, or a late second print would go
    // unnoticed.
    test::await(std::move(second));
    test::await(std::move(first));
    ASSERT_EQ(f.printed.size(), 1);
    EXPECT_EQ(f.printed[0].orderNumber, QStringLiteral("N1"));
    EXPECT_EQ(f.printed[0].branchName, QStringLiteral("Downtown"));
    EXPECT_EQ(f.printed[0].payment, QStringLiteral("Cash"));
    EXPECT_EQ(f.printed[0].lines.size(), 3);
    // The busy mark is dropped once the job is over, so the order can be printed again.
    EXPECT_FALSE(f.panel->isPrinting(QStringLiteral("N1")));

    // The printer now reports false instead of throwing. N2 was not unfolded, so this also shows
    // that a reprint does not depend on an open card.
    f.printerWorks = false;
    test::await(f.panel->reprint(QStringLiteral("N2")));
    ASSERT_NE(StatusPopup::current(), nullptr);
    EXPECT_EQ(StatusPopup::current()->message(), QStringLiteral("Unable to print the invoice."));
}

TEST(HistoryPanelTest, RefundDialogListsTheTargetsAndTrimsTheReason)
{
    // No PanelFixture here, so the English texts are loaded by the test itself.
    S::load(QLocale(QLocale::English));
    QWidget host;
    host.resize(800, 600);
    host.show();
    const QList<RefundableItemEntity> targets{{11, QStringLiteral("Tea"), {}, 2, 2, {}}, {13, QStringLiteral("Soup"), {}, 1.5, 1.5, {}}};
    auto *dialog = new HistoryRefundDialog(&host, targets);
    QStringList lines;
    for (QLabel *line : dialog->findChildren<QLabel *>(QStringLiteral("historyRefundLine")))
        lines << line->text();
    // A whole quantity is written without decimals, a fractional one with two: 2 gives "2" and 1.5
    // gives "1.50".
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Tea  ×  2"), QStringLiteral("Soup  ×  1.50")}));
    // The 2 counts the target lines, not the pieces, which would be 3.5.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("historyRefundBody"))->text(),
              QStringLiteral("Record a refund for 2 items. The amount is calculated from the original order."));
    dialog->reasonEdit()->setPlainText(QStringLiteral("   "));
    dialog->open();
    dialog->confirmButton()->click();
    // An empty optional is unequal to every string, so this proves both that confirming gave an
    // answer and that the three blanks were trimmed away.
    EXPECT_EQ(dialog->answer(), QString());
    dialog->deleteLater();

    // A press outside the card closes it with nothing.
    auto *outside = new HistoryRefundDialog(&host, targets);
    outside->open();
    ASSERT_TRUE(test::waitUntil([&] { return outside->isVisible(); }));
    // The point is relative to the dialog, which has to reach beyond its card for this corner to
    // lie outside it.
    QTest::mouseClick(outside, Qt::LeftButton, {}, QPoint(3, 3));
    // No answer at all, unlike the empty reason of a confirmed refund above.
    EXPECT_FALSE(outside->answer().has_value());
    EXPECT_EQ(outside->result(), QDialog::Rejected);
    delete outside;
}

// The headings of an unfolded card's lines stand over their values, at the start of each column, in both
// languages (an Arabic heading and an amount have opposite text directions).
TEST(HistoryPanelTest, LineHeadingsStandOverTheirValuesInBothDirections)
{
    LocaleCubit locale;
    AppLocaleScope scope(locale);
    HistoryCardModel model;
    model.orderNumber = QStringLiteral("N1");
    // Unfolds the card through the model, so no click or backend is needed to get the lines.
    model.expanded = true;
    model.totalPrice = QStringLiteral("12.5");
    model.lines = {{1, QStringLiteral("Latte"), QStringLiteral("2.5"), QStringLiteral("2"), QStringLiteral("5.000"), 11},
                   {2, QStringLiteral("كنافة"), QStringLiteral("7.5"), QStringLiteral("1"), QStringLiteral("7.500"), 12}};
    for (const bool arabic : {false, true}) {
        // Toggles only when the current direction is not the wanted one, so the test does not
        // depend on the language it starts in.
        if (arabic != (QApplication::layoutDirection() == Qt::RightToLeft))
            locale.toggle();
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        ASSERT_EQ(QApplication::layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto *card = new HistoryOrderCard;
        card->setModel(model);
        const std::unique_ptr<QWidget> window = uitest::shownWindow(card, QSize(1000, 500));
        // Lets pending layout work run before any geometry is read.
        QApplication::processEvents();
        const QList<QLabel *> heads = card->findChildren<QLabel *>(QStringLiteral("historyLinesHead"));
        ASSERT_EQ(heads.size(), 5);
        // The columns are picked by index, so their texts are checked first; a reordered table
        // fails here and not in the pixel comparison.
        ASSERT_EQ(heads[2]->text(), S::historyColPrice());
        ASSERT_EQ(heads[4]->text(), S::historyColSubtotal());
        const struct
        {
            QLabel *head;
            QList<QLabel *> values;
        } columns[] = {{heads[2], card->findChildren<QLabel *>(QStringLiteral("historyLinePrice"))},
                       {heads[4], card->findChildren<QLabel *>(QStringLiteral("historyLineSubtotal"))}};
        // Where each label's text really is, on screen.
        QWidget *table = heads[0]->parentWidget();
        // geometry() is relative to a label's parent, and ink() uses it as a position in this
        // picture. The measured labels therefore have to be direct children of the table, with one
        // picture pixel per widget unit.
        const QImage shot = table->grab().toImage();
        const auto ink = [&](const QLabel *label) {
            const QRect area = label->geometry();
            // The label's own top left pixel serves as its background, so rows may differ in fill,
            // but no text may touch that corner.
            return uitest::inkIn(shot, area, shot.pixel(area.topLeft()));
        };
        for (const auto &column : columns) {
            ASSERT_EQ(column.values.size(), 2);
            const uitest::InkSpan head = ink(column.head);
            ASSERT_FALSE(head.empty());
            for (const QLabel *value : column.values) {
                SCOPED_TRACE(value->text().toStdString());
                const uitest::InkSpan text = ink(value);
                ASSERT_FALSE(text.empty());
                EXPECT_GT(text.top, head.bottom);
                // Two spans overlap when each starts before the other ends: a heading at 100..140
                // and a value at 120..160 pass, since 120 <= 140 and 100 <= 160.
                EXPECT_TRUE(text.left <= head.right && head.left <= text.right)
                    << "head " << head.left << ".." << head.right << ", value " << text.left << ".." << text.right;
                // The start edge is the right one in Arabic and the left one in English. The 3
                // pixels allow for glyphs that do not begin exactly at the edge of their box.
                if (arabic)
                    EXPECT_NEAR(text.right, head.right, 3);
                else
                    EXPECT_NEAR(text.left, head.left, 3);
            }
        }
        // The price column comes before the subtotal, seen from the start side.
        if (arabic)
            EXPECT_GT(ink(heads[2]).left, ink(heads[4]).right);
        else
            EXPECT_LT(ink(heads[2]).right, ink(heads[4]).left);
    }
    // The loop ends in Arabic; this takes the application back to left to right for later tests in
    // the same process.
    locale.toggle();
}

} // namespace
