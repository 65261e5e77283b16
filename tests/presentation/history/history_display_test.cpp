// Display rules of the history page: formats, card rules and the reprinted receipt.
#include "core/localization/s.h"
#include "presentation/history/history_card_model.h"
#include "presentation/history/history_format.h"
#include "presentation/order/printing/history_receipt.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Both formatters take text from the backend, so the cases include input that is not a number; it
// comes back unchanged and is not turned into zero.
TEST(HistoryFormatTest, AmountsAndQuantities)
{
    // Amounts get three decimals and grouping commas, and commas in the input are accepted. The
    // last digit is rounded, so 1234567.8916 ends in .892, and an empty text counts as zero.
    const struct
    {
        QString text;
        QString amount;
    } amounts[] = {
        {QStringLiteral("1,234.5"), QStringLiteral("1,234.500")}, {QStringLiteral("abc"), QStringLiteral("abc")},
        {QString(), QStringLiteral("0.000")},                     {QStringLiteral("0"), QStringLiteral("0.000")},
        {QStringLiteral("1234567.8916"), QStringLiteral("1,234,567.892")}, {QStringLiteral("-3.5"), QStringLiteral("-3.500")},
    };
    for (const auto &c : amounts)
        EXPECT_EQ(formatHistoryAmount(c.text), c.amount) << c.text.toStdString();

    // A whole quantity loses its decimals, so "2.0" becomes "2", while a broken one gets two, so
    // "1.5" becomes "1.50".
    const struct
    {
        QString text;
        QString quantity;
    } quantities[] = {
        {QStringLiteral("3"), QStringLiteral("3")}, {QStringLiteral("1.5"), QStringLiteral("1.50")},
        {QStringLiteral("2.0"), QStringLiteral("2")}, {QStringLiteral("n/a"), QStringLiteral("n/a")},
    };
    for (const auto &c : quantities)
        EXPECT_EQ(formatHistoryQty(c.text), c.quantity) << c.text.toStdString();
}

// The figures are the same whatever status is passed in: 4.000 returned and 6.000 left of 10.000,
// three items with a total quantity of 4. The expected captions and banners below are built from
// them, so a change here changes those texts.
OrderHistoryOrderEntity order(const QString &status, const QString &refundStatus, bool canRefund = true)
{
    OrderHistoryOrderEntity o;
    o.orderNumber = QStringLiteral("7");
    o.orderId = QStringLiteral("70");
    o.status = status;
    o.refundStatus = refundStatus;
    o.canRefund = canRefund;
    o.totalPrice = QStringLiteral("10.000");
    o.refundedAmount = QStringLiteral("4.000");
    o.refundableAmount = QStringLiteral("6.000");
    o.totalItems = 3;
    o.totalQuantity = QStringLiteral("4");
    for (int id : {1, 2, 3})
        o.items.append({id, QStringLiteral("Item %1").arg(id), QStringLiteral("1.000"), QStringLiteral("1"),
                        QStringLiteral("1.000")});
    return o;
}

// Without the second argument the state holds no refundable lines for the order, which is how it
// looks before they have been fetched.
HistoryState stateWith(const OrderHistoryOrderEntity &o, std::optional<RefundableOrderEntity> refundable = std::nullopt)
{
    HistoryState state;
    state.pageData = OrderHistoryPageEntity{{}, {o}, 1, 1};
    state.expandedOrderNumbers.insert(o.orderNumber);
    if (refundable)
        state.refundables.insert(o.orderNumber, *refundable);
    return state;
}

RefundableOrderEntity remainingOf(std::initializer_list<double> remaining)
{
    RefundableOrderEntity r{QStringLiteral("6.000"), {}};
    int id = 0;
    for (double left : remaining)
        r.items.append({++id, QStringLiteral("Line"), QStringLiteral("1.000"), 2.0, left, QStringLiteral("2.000")});
    return r;
}

class HistoryCardTest : public ::testing::Test
{
protected:
    // The expected texts are English and S holds one language for the whole program, so it is
    // loaded anew before each test of this fixture.
    void SetUp() override { S::load(QLocale(QLocale::English)); }
};

// The refund status is looked at before the order status, so a cancelled order with a partial
// refund reads "Partial Refund". An order without a status counts as completed, and an unknown
// status is shown as it came.
TEST_F(HistoryCardTest, BadgesFollowTheFirstMatchingRule)
{
    const struct
    {
        QString status;
        QString refundStatus;
        QString text;
    } cases[] = {
        {QStringLiteral("completed"), QStringLiteral("fully_refunded"), QStringLiteral("Refunded")},
        {QStringLiteral("cancelled"), QStringLiteral("partially_refunded"), QStringLiteral("Partial Refund")},
        {QStringLiteral("completed"), QStringLiteral("not_refunded"), QStringLiteral("Completed")},
        {QStringLiteral("cancelled"), QStringLiteral("not_refunded"), QStringLiteral("Cancelled")},
        {QStringLiteral("draft"), QStringLiteral("not_refunded"), QStringLiteral("Draft")},
        {QString(), QStringLiteral("not_refunded"), QStringLiteral("Completed")},
        {QStringLiteral("on_hold"), QStringLiteral("not_refunded"), QStringLiteral("on_hold")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HistoryCardModel::badgeOf(order(c.status, c.refundStatus)).text, c.text) << c.status.toStdString();
    EXPECT_NE(HistoryCardModel::badgeOf(order(QStringLiteral("completed"), QStringLiteral("not_refunded"))).background,
              HistoryCardModel::badgeOf(order(QStringLiteral("cancelled"), QStringLiteral("not_refunded"))).background);
}

// One model is rebuilt for a series of states. Whether a button is shown depends mostly on the
// order, and whether it is enabled depends on what is left on its lines, on the selection and on
// running work.
TEST_F(HistoryCardTest, CheckBoxesCaptionsAndFooterButtons)
{
    const QString notRefunded = QStringLiteral("not_refunded");
    const QString partial = QStringLiteral("partially_refunded");

    // Lines not loaded yet: nothing can be refunded.
    HistoryCardModel m = HistoryCardModel::build(stateWith(order(QStringLiteral("completed"), notRefunded)),
                                                 order(QStringLiteral("completed"), notRefunded), false);
    // Showing the check boxes and the button needs no more than the order itself, so the card
    // keeps its layout while the lines are still being fetched; the buttons are merely disabled.
    EXPECT_TRUE(m.canSelectLines);
    EXPECT_TRUE(m.showRefundAll);
    EXPECT_FALSE(m.refundAllEnabled);
    EXPECT_FALSE(m.refundSelectedEnabled);
    EXPECT_EQ(m.caption, QStringLiteral("4 qty total"));
    EXPECT_EQ(m.refundAllText, QStringLiteral("Refund All"));
    EXPECT_EQ(m.printText, QStringLiteral("Re-Print"));
    EXPECT_EQ(m.footerSummary, QStringLiteral("3 items · 4 qty"));

    // One line: no check boxes and no "Refund Selected", but "Refund All".
    OrderHistoryOrderEntity single = order(QStringLiteral("completed"), notRefunded);
    // The item count of the order stays at 3, so the missing check boxes follow from the single
    // line and not from that figure.
    single.items.resize(1);
    m = HistoryCardModel::build(stateWith(single, remainingOf({1})), single, false);
    EXPECT_FALSE(m.canSelectLines);
    EXPECT_FALSE(m.showRefundSelected);
    EXPECT_FALSE(m.showRefundColumn);
    EXPECT_TRUE(m.showRefundAll);
    EXPECT_TRUE(m.refundAllEnabled);
    EXPECT_FALSE(m.lines[0].selectable);

    // Partial with every line used up: "Refund Remaining" disabled, banner with 0 remaining.
    const OrderHistoryOrderEntity used = order(QStringLiteral("completed"), partial);
    // The order still says it can be refunded, so the button is disabled because none of its lines
    // has anything left.
    m = HistoryCardModel::build(stateWith(used, remainingOf({0, 0, 0})), used, false);
    EXPECT_EQ(m.refundAllText, QStringLiteral("Refund Remaining"));
    EXPECT_FALSE(m.refundAllEnabled);
    // The amount is the order's refundedAmount, while the number of items counts the lines that
    // still have something left.
    EXPECT_EQ(m.banner, QStringLiteral("Partial refund — 4.000 JD returned · 0 items remaining"));
    EXPECT_EQ(m.caption, QStringLiteral("4.000 JD refunded"));
    EXPECT_EQ(m.printText, QStringLiteral("Print"));
    EXPECT_TRUE(m.showRefundColumn);
    for (const HistoryLineRow &row : m.lines)
        EXPECT_FALSE(row.selectable);

    // Selection: a selected line that is refunded does not enable "Refund Selected"; a live one does.
    HistoryState state = stateWith(used, remainingOf({0, 1, 0}));
    state.selectedItemIds.insert(used.orderNumber, {1});
    m = HistoryCardModel::build(state, used, false);
    EXPECT_FALSE(m.refundSelectedEnabled);
    EXPECT_TRUE(m.refundAllEnabled);
    EXPECT_EQ(m.banner, QStringLiteral("Partial refund — 4.000 JD returned · 1 item remaining"));
    state.selectedItemIds.insert(used.orderNumber, {1, 2});
    m = HistoryCardModel::build(state, used, false);
    EXPECT_TRUE(m.refundSelectedEnabled);
    EXPECT_TRUE(m.lines[1].selected);
    // Busy (printing or refunding) disables them all.
    m = HistoryCardModel::build(state, used, true);
    EXPECT_FALSE(m.refundSelectedEnabled || m.refundAllEnabled || m.printEnabled);
    // The argument for running work is false here, so the mark in the state disables the button on
    // its own.
    state.refundingOrderNumber = used.orderNumber;
    EXPECT_FALSE(HistoryCardModel::build(state, used, false).refundAllEnabled);

    // Not refundable at all: no refund buttons.
    const OrderHistoryOrderEntity closed = order(QStringLiteral("cancelled"), notRefunded, false);
    // Both lines still have something left, but the order's own flag takes precedence and hides
    // the buttons.
    m = HistoryCardModel::build(stateWith(closed, remainingOf({1, 1})), closed, false);
    EXPECT_FALSE(m.showRefundAll || m.showRefundSelected || m.canSelectLines);

    // Fully refunded without refundable data: every line counts as refunded.
    const OrderHistoryOrderEntity full = order(QStringLiteral("completed"), QStringLiteral("fully_refunded"), false);
    m = HistoryCardModel::build(stateWith(full), full, false);
    EXPECT_EQ(m.caption, QStringLiteral("Fully Refunded"));
    EXPECT_TRUE(m.showRefundColumn);
    // No lines were fetched for this order, so the mark on the row can only come from the order's
    // status.
    EXPECT_TRUE(m.lines[2].refunded);
}

// The Arabic text for one item is a phrase without a digit, so the singular needs a text of its
// own and cannot be made by putting the number in front.
TEST_F(HistoryCardTest, OneItemIsSingular)
{
    const struct
    {
        QLocale::Language language;
        int items;
        QString meta;
        QString footer;
    } cases[] = {
        {QLocale::English, 1, QStringLiteral("Card  ·  1 item"), QStringLiteral("1 item · 4 qty")},
        {QLocale::English, 3, QStringLiteral("Card  ·  3 items"), QStringLiteral("3 items · 4 qty")},
        {QLocale::Arabic, 1, QStringLiteral("Card  ·  صنف واحد"), QStringLiteral("صنف واحد · 4 كمية")},
        {QLocale::Arabic, 3, QStringLiteral("Card  ·  3 أصناف"), QStringLiteral("3 أصناف · 4 كمية")},
    };
    for (const auto &c : cases) {
        S::load(QLocale(c.language));
        OrderHistoryOrderEntity o = order(QStringLiteral("completed"), QStringLiteral("not_refunded"));
        o.paymentMethod = QStringLiteral("Card");
        // The order still holds three lines in each case, so the wording follows this count and
        // not the length of the list.
        o.totalItems = c.items;
        const HistoryCardModel m = HistoryCardModel::build(stateWith(o), o, false);
        EXPECT_EQ(m.meta, c.meta);
        EXPECT_EQ(m.footerSummary, c.footer);
    }
    // S keeps its language after the test, and tests outside this fixture do not load one, so
    // English is put back.
    S::load(QLocale(QLocale::English));
}

// The order gives neither a tax nor a discount, so the receipt derives them: the line totals add
// up to 10.000, a higher order total makes the difference tax, and a lower one makes it a
// discount.
TEST(HistoryReceiptTest, TaxOrDiscountComesFromTotalMinusLines)
{
    OrderHistoryOrderEntity o;
    o.orderNumber = QStringLiteral("1042");
    o.paymentMethod = QStringLiteral(" Card ");
    // The totals of the lines are used as they stand. Tea would give 2.5 × 2.6 = 6.5, yet its
    // 5.000 is what counts, and Cake counts with 5.000 although its unit price is no number.
    o.items = {{1, QStringLiteral("Tea"), QStringLiteral("2.500"), QStringLiteral("2.6"), QStringLiteral("5.000")},
               {2, QStringLiteral("Cake"), QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("5.000")}};
    // A total of 11.600 is 1.6 above the lines, or 16 percent, and 10.750 gives 0.75 or "7.50".
    // The 0.0004 in 10.0004 is too small to become tax. The comma in "1,000.000" is read as
    // grouping, which gives 990 and 9900 percent.
    const struct
    {
        QString total;
        double tax;
        double discount;
        QString percent;
    } cases[] = {
        {QStringLiteral("11.600"), 1.6, 0.0, QStringLiteral("16")},
        {QStringLiteral("9.000"), 0.0, 1.0, QStringLiteral("0")},
        {QStringLiteral("10.750"), 0.75, 0.0, QStringLiteral("7.50")},
        {QStringLiteral("10.0004"), 0.0, 0.0, QStringLiteral("0")},
        {QStringLiteral("1,000.000"), 990.0, 0.0, QStringLiteral("9900")},
    };
    // This invoice has a QR text but is pending, and the receipt made from it must show no code.
    // The plain invoice at the end has the same text without a status and does get its code
    // printed.
    const EInvoiceEntity pending{QStringLiteral("QR"), QStringLiteral("pending"), true};
    for (const auto &c : cases) {
        o.totalPrice = c.total;
        const OrderReceipt r = HistoryReceipt::fromOrder(QStringLiteral(" Downtown "), QStringLiteral("Omar "), pending, o);
        EXPECT_NEAR(r.tax, c.tax, 1e-9) << c.total.toStdString();
        EXPECT_NEAR(r.discount, c.discount, 1e-9) << c.total.toStdString();
        EXPECT_EQ(r.taxPercent, c.percent) << c.total.toStdString();
        EXPECT_DOUBLE_EQ(r.subtotal, 10.0);
    }
    // The order still has the total of the last case; the checks from here on do not depend on it.
    const OrderReceipt r = HistoryReceipt::fromOrder(QStringLiteral(" Downtown "), QStringLiteral("Omar "), pending, o);
    // The names and the payment method are passed in with stray spaces, which the receipt must
    // trim.
    EXPECT_EQ(r.branchName, QStringLiteral("Downtown"));
    EXPECT_EQ(r.cashier, QStringLiteral("Omar"));
    EXPECT_EQ(r.payment, QStringLiteral("Card"));
    EXPECT_EQ(r.orderNumber, QStringLiteral("1042"));
    // The quantity as sold, not rounded to a whole unit.
    EXPECT_EQ(r.lines[0], (OrderReceiptLine{QStringLiteral("Tea"), 2.6, 2.5, 5.0, std::nullopt}));
    // A unit price that cannot be read becomes zero, and the line stays on the receipt.
    EXPECT_EQ(r.lines[1].unitPrice, 0.0);
    EXPECT_FALSE(r.qrCode.has_value());
    EXPECT_TRUE(r.simulated);
    EXPECT_FALSE(r.taxIncluded);
    // Empty branch and cashier names are accepted, so a receipt can be built without them.
    const OrderReceipt plain = HistoryReceipt::fromOrder({}, {}, EInvoiceEntity{QStringLiteral("QR"), {}, false}, o);
    EXPECT_EQ(plain.qrCode, QStringLiteral("QR"));
}

} // namespace
