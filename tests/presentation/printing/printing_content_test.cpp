/*
 * Checks the data behind the printouts without rendering: how a cart becomes a receipt or a
 * kitchen ticket, how amounts and names are formatted, and how a cart is split over kitchen
 * printers. Cart lines come from the shared fixtures and go into the static builders, whose plain
 * results are compared field by field. Printer selection and job names are tested on in-memory
 * values, so no installed printer is needed.
 */
#include "printing_fixtures.h"

#include "presentation/order/printing/category_kitchen_tickets.h"
#include "presentation/order/printing/installed_printer_selector.h"
#include "presentation/order/printing/order_receipt.h"
#include "presentation/order/printing/order_receipt_printer.h"

#include <gtest/gtest.h>

namespace {

using namespace printing_test;

// Follows one cart through every receipt field. The subtotal is 3 × 1.5 + 1 × 0.5 = 5.00. The
// surrounding spaces in the branch, cashier and payment are there to show that each is trimmed.
TEST(OrderReceiptTest, FromCartTakesTheCartLinesAndTheCalculatorTotals)
{
    CartLineEntity burger = cartLine({.productId = 1, .nameEn = QStringLiteral("Burger"), .quantity = 3,
                                      .unitPrice = 1.5, .taxRate = 16.0004});
    ProductVariantEntity large;
    large.id = 7;
    large.nameEn = QStringLiteral("Large");
    burger.variant = large;
    burger.toppings = {selectedTopping(1, QStringLiteral("Cheese"), 2), selectedTopping(2, QStringLiteral("Onion"), 1)};
    const CartLineEntity water = cartLine({.productId = 2, .nameEn = QStringLiteral("Water"), .quantity = 1,
                                           .unitPrice = 0.5, .taxRate = 16.0004});

    const OrderReceipt receipt = OrderReceipt::fromCart(QStringLiteral("  Downtown "), QStringLiteral(" Sarah "),
                                                        AppliedDiscount::percentage(10), QStringLiteral("en"),
                                                        {burger, water}, TaxPricingMode::exclusive,
                                                        QStringLiteral(" Cash "));
    EXPECT_EQ(receipt.branchName, QStringLiteral("Downtown"));
    EXPECT_EQ(receipt.cashier, QStringLiteral("Sarah"));
    EXPECT_EQ(receipt.payment, QStringLiteral("Cash"));
    // A receipt built from a cart has no order number or QR code yet; copyWith can supply both
    // later.
    EXPECT_EQ(receipt.orderNumber, QString());
    EXPECT_EQ(receipt.qrCode, std::nullopt);
    EXPECT_FALSE(receipt.simulated);
    // fromCart takes no time as an argument and stamps the current one, so the check allows five
    // seconds instead of an exact match.
    EXPECT_LE(qAbs(receipt.printedAt.secsTo(QDateTime::currentDateTime())), 5);
    ASSERT_EQ(receipt.lines.size(), 2);
    // The variant is joined to the product name with a dash, and the line total is 3 × 1.5 = 4.5.
    // A topping shows its count only above one: Cheese ×2, but plain Onion.
    EXPECT_EQ(receipt.lines[0], (OrderReceiptLine{QStringLiteral("Burger - Large"), 3, 1.5, 4.5,
                                                  QStringLiteral("Cheese ×2 · Onion")}));
    EXPECT_EQ(receipt.lines[1].toppings, std::nullopt);

    // 5.00 less 10 % is 4.50; 16 % tax on that is 0.72.
    EXPECT_DOUBLE_EQ(receipt.subtotal, 5.0);
    EXPECT_DOUBLE_EQ(receipt.discount, 0.5);
    EXPECT_DOUBLE_EQ(receipt.tax, 0.72);
    EXPECT_DOUBLE_EQ(receipt.total, 5.22);
    EXPECT_EQ(receipt.taxPercent, QStringLiteral("16"));
    EXPECT_EQ(receipt.discountLabel, QStringLiteral("10%"));
    EXPECT_FALSE(receipt.taxIncluded);
}

TEST(OrderReceiptTest, DiscountLabelTaxPercentAndInclusiveFlag)
{
    struct Case
    {
        const char *name;
        AppliedDiscount discount;
        double taxRate;
        TaxPricingMode mode;
        QString label;
        QString taxPercent;
    };
    // The label exists only for percentages and keeps needed decimals, as in 12.5%. The tax rate
    // is rounded to two decimals, which are dropped when they are zero: 16.0004 gives 16, while
    // 7.5 gives 7.50. A percentage discount of 0 is still labelled 0%, unlike a default
    // AppliedDiscount, which has no label.
    const Case cases[] = {
        {"percentage in effect", AppliedDiscount::percentage(12.5), 16.0004, TaxPricingMode::exclusive,
         QStringLiteral("12.5%"), QStringLiteral("16")},
        {"fixed amount has no label", {DiscountType::fixed, 2.0, std::nullopt}, 7.5, TaxPricingMode::inclusive,
         QString(), QStringLiteral("7.50")},
        {"backend percentage of 0 still counts", {DiscountType::percentage, 0.0, 4}, 16, TaxPricingMode::exclusive,
         QStringLiteral("0%"), QStringLiteral("16")},
        {"no discount", AppliedDiscount{}, 0, TaxPricingMode::exclusive, QString(), QStringLiteral("0")},
    };
    for (const Case &c : cases) {
        const CartLineEntity line = cartLine({.nameEn = QStringLiteral("Tea"), .quantity = 2, .unitPrice = 10,
                                              .taxRate = c.taxRate});
        const OrderReceipt receipt = OrderReceipt::fromCart({}, {}, c.discount, QStringLiteral("en"), {line}, c.mode, {});
        EXPECT_EQ(receipt.discountLabel, c.label) << c.name;
        EXPECT_EQ(receipt.taxPercent, c.taxPercent) << c.name;
        EXPECT_EQ(receipt.taxIncluded, c.mode == TaxPricingMode::inclusive) << c.name;
    }
}

// Arabic names are used for both the product and its topping when the language is ar. The second
// half covers copyWith: the order number, time and simulated flag are taken from the arguments,
// but an absent QR code means keep the old one, not clear it.
TEST(OrderReceiptTest, NamesFollowTheLanguageAndCopyWithKeepsAnAbsentQrCode)
{
    const CartLineEntity line = cartLine({.nameEn = QStringLiteral("Tea"), .quantity = 1, .unitPrice = 1,
                                          .nameAr = QStringLiteral("شاي"),
                                          .toppings = {selectedTopping(1, QStringLiteral("Mint"), 3, QStringLiteral("نعناع"))}});
    const OrderReceipt arabic =
        OrderReceipt::fromCart({}, {}, {}, QStringLiteral("ar"), {line}, TaxPricingMode::exclusive, {});
    EXPECT_EQ(arabic.lines[0].name, QStringLiteral("شاي"));
    EXPECT_EQ(arabic.lines[0].toppings, QStringLiteral("نعناع ×3"));

    OrderReceipt receipt = arabic;
    receipt.qrCode = QStringLiteral("first");
    const QDateTime time = fixedTime();
    const OrderReceipt kept = receipt.copyWith(true, QStringLiteral("7"), time, std::nullopt);
    EXPECT_EQ(kept.qrCode, QStringLiteral("first"));
    EXPECT_TRUE(kept.simulated);
    EXPECT_EQ(kept.orderNumber, QStringLiteral("7"));
    EXPECT_EQ(kept.printedAt, time);
    // A QR code that is given replaces the old one, here first by second.
    EXPECT_EQ(receipt.copyWith(false, {}, time, QStringLiteral("second")).qrCode, QStringLiteral("second"));
}

// The value 0.125 is exact in binary, so it is a true tie: rounding half to even would give $0.12.
// The value -0.001 rounds to zero and must not print as a negative zero.
TEST(ReceiptMoneyTest, DollarsWithTwoDecimalsRoundedHalfAwayFromZero)
{
    EXPECT_EQ(formatReceiptMoney(12.5), QStringLiteral("$12.50"));
    EXPECT_EQ(formatReceiptMoney(4.5), QStringLiteral("$4.50"));
    EXPECT_EQ(formatReceiptMoney(0.125), QStringLiteral("$0.13")); // exactly half a cent
    EXPECT_EQ(formatReceiptMoney(0), QStringLiteral("$0.00"));
    EXPECT_EQ(formatReceiptMoney(-0.001), QStringLiteral("$0.00"));
}

// Order number, channel and category names are trimmed first, so a name of spaces counts as blank
// and is dropped along with the empty one. Only Grill is left of the three.
TEST(KitchenTicketTest, FromCartTrimsAndDropsBlankCategoryNames)
{
    const CartLineEntity line = cartLine({.nameEn = QStringLiteral("Fries"), .quantity = 2,
                                          .toppings = {selectedTopping(1, QStringLiteral("Salt"), 1)}});
    const KitchenTicket ticket =
        KitchenTicket::fromCart(QStringLiteral("en"), {line}, QStringLiteral(" Talabat "), QStringLiteral(" 12 "),
                                {QStringLiteral(" Grill "), QStringLiteral("  "), QString()}, fixedTime());
    EXPECT_EQ(ticket.orderNumber, QStringLiteral("12"));
    EXPECT_EQ(ticket.channelName, QStringLiteral("Talabat"));
    EXPECT_EQ(ticket.printedAt, fixedTime());
    EXPECT_EQ(ticket.lines, (QList<KitchenTicketLine>{{QStringLiteral("Fries"), 2, QStringLiteral("Salt")}}));
    EXPECT_EQ(ticket.categoryNames, QStringList{QStringLiteral("Grill")});
}

// The cart order is B, A, D, C, on purpose not the order of the ids, so that the order of lines on
// a ticket can be told apart from sorting. D is in category 9, which no printer handles, so it
// appears on no ticket.
TEST(CategoryKitchenTicketsTest, SplitsTheCartOverThePrintersByCategory)
{
    const CartLineEntity a = cartLine({.productId = 1, .nameEn = QStringLiteral("A"), .categoryId = 1});
    const CartLineEntity b = cartLine({.productId = 2, .nameEn = QStringLiteral("B"), .categoryId = 2});
    const CartLineEntity c = cartLine({.productId = 3, .nameEn = QStringLiteral("C"), .categoryId = 1, .quantity = 2});
    const CartLineEntity d = cartLine({.productId = 4, .nameEn = QStringLiteral("D"), .categoryId = 9});
    const QList<MenuCategoryEntity> categories{{1, std::nullopt, QStringLiteral("مشاوي"), QStringLiteral("Grill"), 0},
                                               {2, std::nullopt, QStringLiteral("مشروبات"), QStringLiteral("Drinks"), 1}};
    const PrinterEntity grill{QStringLiteral("10.0.0.1"), std::nullopt, 80, 1, {1}};
    const PrinterEntity bar{QStringLiteral("10.0.0.2"), 9101, 58, 2, {2, 3}};
    // Handles only category 3, which no cart line has, so it gets no job instead of an empty
    // ticket. The jobs that remain keep the order of the printer list.
    const PrinterEntity dessert{QStringLiteral("10.0.0.3"), std::nullopt, 80, 1, {3}};
    const PrinterEntity expo{QStringLiteral("10.0.0.4"), std::nullopt, 80, 1, {2, 1}};

    const QList<CategoryKitchenJob> jobs =
        CategoryKitchenTickets::build(categories, QStringLiteral("en"), {b, a, d, c}, QStringLiteral(" Dine in "),
                                      QStringLiteral("5"), fixedTime(), {grill, bar, dessert, expo});
    ASSERT_EQ(jobs.size(), 3); // the dessert printer has nothing to print
    EXPECT_EQ(jobs[0].printer, grill);
    EXPECT_EQ(jobs[1].printer, bar);
    EXPECT_EQ(jobs[2].printer, expo);

    // Reduces a ticket to its line names, so that one comparison covers which lines it holds and
    // in what order.
    const auto names = [](const KitchenTicket &ticket) {
        QStringList result;
        for (const KitchenTicketLine &line : ticket.lines)
            result.append(line.name);
        return result;
    };
    EXPECT_EQ(names(jobs[0].ticket), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(jobs[0].ticket.categoryNames, QStringList{QStringLiteral("Grill")});
    // This printer also handles category 3, but the ticket names only categories that have a line
    // on it.
    EXPECT_EQ(names(jobs[1].ticket), QStringList{QStringLiteral("B")});
    // A line on several printers goes to each; names keep the cart's order of first occurrence.
    EXPECT_EQ(names(jobs[2].ticket), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(jobs[2].ticket.categoryNames, (QStringList{QStringLiteral("Drinks"), QStringLiteral("Grill")}));
    EXPECT_EQ(jobs[2].ticket.lines[2].quantity, 2);
    for (const CategoryKitchenJob &job : jobs) {
        EXPECT_EQ(job.ticket.orderNumber, QStringLiteral("5"));
        EXPECT_EQ(job.ticket.channelName, QStringLiteral("Dine in"));
        EXPECT_EQ(job.ticket.printedAt, fixedTime());
    }

    // With A before B in the cart, the names come as category 1, then 2, although the printer
    // lists them as 2, 1. This shows that the order comes from the cart, which the first build
    // could not tell, as both orders agreed there.
    const QList<CategoryKitchenJob> arabic = CategoryKitchenTickets::build(
        categories, QStringLiteral("ar"), {a, b}, {}, {}, fixedTime(), {expo});
    ASSERT_EQ(arabic.size(), 1);
    EXPECT_EQ(arabic[0].ticket.categoryNames, (QStringList{QStringLiteral("مشاوي"), QStringLiteral("مشروبات")}));
}

TEST(CategoryKitchenTicketsTest, CategoryNamesFallBackToTheOtherLanguageALaterEntryAndTheId)
{
    const QList<MenuCategoryEntity> categories{
        {1, std::nullopt, QStringLiteral(" مشاوي "), QString(), 0},
        {2, std::nullopt, QString(), QStringLiteral(" Drinks "), 0},
        {3, std::nullopt, QString(), QString(), 0},
        {3, std::nullopt, QStringLiteral("حلويات"), QStringLiteral("Desserts"), 0},
        {4, std::nullopt, QString(), QString(), 0},
    };
    struct Case
    {
        int id;
        const char *language;
        QString name;
    };
    // The requested language is tried first, then the other one, both trimmed: id 1 has no English
    // name and gives its Arabic one. The first entry for id 3 is blank, so the later entry with
    // the same id is used. Id 4 has only blank names and id 77 has no entry, so both print as
    // their number.
    const Case cases[] = {
        {1, "en", QStringLiteral("مشاوي")},   {1, "ar", QStringLiteral("مشاوي")},
        {2, "ar", QStringLiteral("Drinks")},  {2, "en", QStringLiteral("Drinks")},
        {3, "en", QStringLiteral("Desserts")}, {3, "ar", QStringLiteral("حلويات")},
        {4, "en", QStringLiteral("4")},       {77, "ar", QStringLiteral("77")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CategoryKitchenTickets::categoryName(categories, c.id, QString::fromLatin1(c.language)), c.name)
            << c.id << ' ' << c.language;
    }
}

// Counter and Kitchen are both marked, and the earlier one wins. With no mark the first in the
// list is taken, and an empty list gives no printer instead of a failure.
TEST(InstalledPrinterSelectorTest, PrefersTheMarkedDefaultThenTheFirst)
{
    const InstalledPrinter office{QStringLiteral("Office"), false};
    const InstalledPrinter counter{QStringLiteral("Counter"), true};
    const InstalledPrinter kitchen{QStringLiteral("Kitchen"), true};
    EXPECT_EQ(InstalledPrinterSelector::defaultPrinter({office, counter, kitchen}), counter);
    EXPECT_EQ(InstalledPrinterSelector::defaultPrinter({office, {QStringLiteral("Back"), false}}), office);
    EXPECT_EQ(InstalledPrinterSelector::defaultPrinter({}), std::nullopt);
}

// The whole name must match apart from case, so counter finds Counter but the prefix Count finds
// nothing. Office is marked as default here to show that the mark plays no part in a search by
// name.
TEST(InstalledPrinterSelectorTest, ANamedPrinterIsFoundWithoutCaseOrNotAtAll)
{
    const InstalledPrinter office{QStringLiteral("Office"), true};
    const InstalledPrinter counter{QStringLiteral("Counter"), false};
    EXPECT_EQ(InstalledPrinterSelector::named({office, counter}, QStringLiteral("counter")), counter);
    // Never the default (nor the first) in place of a printer that is not there.
    EXPECT_EQ(InstalledPrinterSelector::named({office, counter}, QStringLiteral("Count")), std::nullopt);
    EXPECT_EQ(InstalledPrinterSelector::named({}, QStringLiteral("Office")), std::nullopt);
}

// Without an order number the job name is the bare word, with no space left at its end.
TEST(OrderReceiptPrinterTest, JobNameCarriesTheOrderNumber)
{
    EXPECT_EQ(OrderReceiptPrinter::receiptJobName(QStringLiteral("12")), QStringLiteral("Invoice 12"));
    EXPECT_EQ(OrderReceiptPrinter::receiptJobName(QString()), QStringLiteral("Invoice"));
}

} // namespace
