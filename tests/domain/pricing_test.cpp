/*
 * Tests that pin down, to the cent, how a discount and per-line tax turn cart lines into the
 * amounts of an order. The calculator cases pass a discount, a list of lines and a pricing mode to
 * calculate, then compare the returned summary and its priced lines with figures worked out by
 * hand. A seeded random run checks rules that must hold for whatever cart is drawn. The rest
 * covers what surrounds the calculator: rounding and reading money, the discount value type, and
 * the conversion and texts of backend discounts.
 */
#include "domain_builders.h"

#include "domain/entities/discount_entity.h"
#include "domain/pricing/applied_discount.h"
#include "domain/pricing/money.h"
#include "domain/pricing/order_tax_calculator.h"
#include "domain/pricing/tax_pricing_mode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {
// Amounts are compared in whole pricingCents: the calculator's output must hold exactly these values.
qint64 pricingCents(double amount)
{
    return std::llround(amount * 100.0);
}

bool isWholeCents(double amount)
{
    // The tolerance is a millionth of a cent, wide enough for floating-point noise but not for a
    // missed rounding: 1.234 gives 123.4, which is 0.4 away from 123, and fails.
    return std::abs(amount * 100.0 - std::round(amount * 100.0)) < 1e-6;
}

AppliedDiscount fixedDiscount(double value, std::optional<int> id = std::nullopt)
{
    return AppliedDiscount{DiscountType::fixed, value, id};
}

// Each line is quantity, unit price and tax rate in percent. The gross amounts are 10.00 and 3.00,
// so a discount is shared 10 to 3.
const QList<OrderTaxLine> kWorkedLines{{2, 5.00, 16.0}, {1, 3.00, 0.0}};
} // namespace

// In exclusive mode tax comes on top of the discounted price. Ten percent of 13.00 is 1.30, shared
// as 1.00 and 0.30; 16% of the remaining 9.00 is 1.44; the total is 13.00 - 1.30 + 1.44 = 13.14.
TEST(OrderTaxCalculatorTest, WorkedExampleExclusive)
{
    const OrderTaxSummary s =
        OrderTaxCalculator::calculate(AppliedDiscount::percentage(10), kWorkedLines, TaxPricingMode::exclusive);
    EXPECT_DOUBLE_EQ(s.subtotal, 13.00);
    EXPECT_DOUBLE_EQ(s.discountAmount, 1.30);
    ASSERT_EQ(s.lines.size(), 2);
    EXPECT_EQ(s.lines[0], (PricedOrderLine{5.00, 10.00, 1.00, 9.00, 16.0, 1.44, 10.44}));
    EXPECT_EQ(s.lines[1], (PricedOrderLine{3.00, 3.00, 0.30, 2.70, 0.0, 0.00, 2.70}));
    EXPECT_DOUBLE_EQ(s.taxAmount, 1.44);
    EXPECT_DOUBLE_EQ(s.total, 13.14);
    EXPECT_DOUBLE_EQ(s.linesTotalBeforeDiscount, 13.00);
    EXPECT_DOUBLE_EQ(s.linesTotalAfterTax, 13.14);
    EXPECT_DOUBLE_EQ(s.displayTaxPercent, 12.31);
    EXPECT_EQ(OrderTaxCalculator::formatTaxPercent(s.displayTaxPercent), QStringLiteral("12.31"));
}

// In inclusive mode the prices already hold the tax, so the total is 13.00 - 1.30 = 11.70. The
// expected tax is 16% of the tax-inclusive amount, 9.00 * 0.16 = 1.44, and not 9.00 - 9.00 / 1.16,
// which would be 1.24.
TEST(OrderTaxCalculatorTest, WorkedExampleInclusive)
{
    const OrderTaxSummary s =
        OrderTaxCalculator::calculate(AppliedDiscount::percentage(10), kWorkedLines, TaxPricingMode::inclusive);
    EXPECT_DOUBLE_EQ(s.subtotal, 13.00);
    EXPECT_DOUBLE_EQ(s.discountAmount, 1.30);
    ASSERT_EQ(s.lines.size(), 2);
    // The line's figures are net: 5.00 less 16% is 4.20, so its discount is 0.84 and not 1.00. The
    // line discounts therefore add up to 1.14, while the summary keeps the 1.30 taken off the
    // tax-inclusive prices.
    EXPECT_EQ(s.lines[0], (PricedOrderLine{4.20, 8.40, 0.84, 7.56, 16.0, 1.44, 9.00}));
    EXPECT_EQ(s.lines[1], (PricedOrderLine{3.00, 3.00, 0.30, 2.70, 0.0, 0.00, 2.70}));
    EXPECT_DOUBLE_EQ(s.total, 11.70);
    EXPECT_DOUBLE_EQ(s.linesTotalBeforeDiscount, 11.40);
    EXPECT_DOUBLE_EQ(s.linesTotalAfterTax, 11.70);
    EXPECT_DOUBLE_EQ(s.taxAmount, 1.44);
    EXPECT_DOUBLE_EQ(s.displayTaxPercent, 14.04);
}

// A third of 1.00 rounds to 0.33, and three of those would lose a cent. The last line takes what
// is left, 1.00 - 0.66 = 0.34, so the shares still add up to the discount.
TEST(OrderTaxCalculatorTest, RoundingDifferenceLandsOnTheLastLine)
{
    const QList<OrderTaxLine> lines(3, OrderTaxLine{1, 3.00, 0.0});
    const OrderTaxSummary s = OrderTaxCalculator::calculate(fixedDiscount(1.00), lines, TaxPricingMode::exclusive);
    EXPECT_EQ(pricingCents(s.lines[0].discountAmount), 33);
    EXPECT_EQ(pricingCents(s.lines[1].discountAmount), 33);
    EXPECT_EQ(pricingCents(s.lines[2].discountAmount), 34);
    EXPECT_DOUBLE_EQ(s.total, 8.00);
}

TEST(OrderTaxCalculatorTest, EmptyCartIsAllZero)
{
    EXPECT_EQ(OrderTaxCalculator::calculate(fixedDiscount(5), {}, TaxPricingMode::inclusive), OrderTaxSummary{});
}

TEST(OrderTaxCalculatorTest, DiscountEdgeCases)
{
    // A fixed discount above the subtotal takes all of it; what is left is the tax on nothing.
    OrderTaxSummary s = OrderTaxCalculator::calculate(fixedDiscount(50), {{2, 5.00, 16.0}, {1, 3.00, 16.0}},
                                                      TaxPricingMode::exclusive);
    EXPECT_DOUBLE_EQ(s.discountAmount, 13.00);
    EXPECT_DOUBLE_EQ(s.total, 0.00);
    EXPECT_DOUBLE_EQ(s.taxAmount, 0.00);

    // One line takes the whole discount.
    s = OrderTaxCalculator::calculate(fixedDiscount(2.37), {{3, 1.99, 5.0}}, TaxPricingMode::exclusive);
    EXPECT_EQ(pricingCents(s.lines[0].discountAmount), 237);

    // All prices 0: nothing to share, nothing discounted.
    s = OrderTaxCalculator::calculate(fixedDiscount(5), {{1, 0.0, 16.0}, {2, 0.0, 16.0}}, TaxPricingMode::exclusive);
    EXPECT_DOUBLE_EQ(s.discountAmount, 0.0);
    EXPECT_DOUBLE_EQ(s.lines[0].discountAmount, 0.0);
    EXPECT_DOUBLE_EQ(s.lines[1].discountAmount, 0.0);
    // Weights that are all 0 give zero shares even for an amount of 5.0, as there is nothing to
    // share by; the shares then do not add up to the amount.
    EXPECT_EQ(OrderTaxCalculator::allocate(5.0, {0.0, 0.0}), (QList<double>{0.0, 0.0}));
    EXPECT_EQ(OrderTaxCalculator::allocate(0.0, {1.0, 2.0}), (QList<double>{0.0, 0.0}));

    // A backend percentage above 100 is taken as sent.
    s = OrderTaxCalculator::calculate(AppliedDiscount{DiscountType::percentage, 150, 9}, {{1, 10.00, 0.0}},
                                      TaxPricingMode::inclusive);
    // Building the value directly skips the clamp in AppliedDiscount::percentage, and the subtotal
    // does not cap a percentage as it caps a fixed amount: 150% of 10.00 is 15.00, which leaves
    // -5.00.
    EXPECT_DOUBLE_EQ(s.discountAmount, 15.00);
    EXPECT_DOUBLE_EQ(s.total, -5.00);
}

TEST(OrderTaxCalculatorTest, ShownTaxPercent)
{
    const auto shown = [](QList<OrderTaxLine> lines, TaxPricingMode mode = TaxPricingMode::exclusive) {
        return OrderTaxCalculator::calculate(AppliedDiscount{}, lines, mode).displayTaxPercent;
    };
    EXPECT_DOUBLE_EQ(shown({{1, 10.0, 16.0}, {3, 2.0, 16.0}}), 16.0);
    // 1.60 + 0.40 tax on 15.00 net
    EXPECT_DOUBLE_EQ(shown({{1, 10.0, 16.0}, {1, 5.0, 8.0}}), 13.33);
    // A negative rate is taxed at 0 but still compared as given.
    const OrderTaxSummary negative = OrderTaxCalculator::calculate(
        AppliedDiscount{}, {{1, 10.0, -5.0}, {1, 5.0, -5.0}}, TaxPricingMode::inclusive);
    // Both lines carry -5, so -5 is shown as it is; dividing the tax of 0 by the net amount would
    // give 0.
    EXPECT_DOUBLE_EQ(negative.displayTaxPercent, -5.0);
    EXPECT_DOUBLE_EQ(negative.taxAmount, 0.0);
    EXPECT_DOUBLE_EQ(negative.lines[0].taxRate, 0.0);
    EXPECT_DOUBLE_EQ(shown({{1, 10.0, 16.0}, {1, 10.0, -5.0}}), 8.0);
    // No net amount: nothing to divide by.
    EXPECT_DOUBLE_EQ(shown({{1, 0.0, 16.0}, {1, 0.0, 8.0}}), 0.0);
}

TEST(OrderTaxCalculatorTest, RoundMoneyAndFormatTaxPercent)
{
    const QList<std::pair<double, double>> rounding{{0.125, 0.13}, {-0.125, -0.13}, {0.004, 0.0},
                                                    {2.5, 2.5},     {1.0 / 3, 0.33}, {-2.0 / 3, -0.67}};
    for (const auto &[input, expected] : rounding)
        EXPECT_DOUBLE_EQ(OrderTaxCalculator::roundMoney(input), expected) << input;

    // Rounding to two decimals comes first, and a whole result then drops its decimals: 16.0004
    // becomes "16", while 12.5 keeps both places. A tiny negative must not show as "-0".
    const QList<std::pair<double, QString>> formats{
        {16.0, QStringLiteral("16")},    {12.31, QStringLiteral("12.31")}, {16.0004, QStringLiteral("16")},
        {12.5, QStringLiteral("12.50")}, {0.0, QStringLiteral("0")},       {-0.0004, QStringLiteral("0")},
        {15.5, QStringLiteral("15.50")}, {-5.0, QStringLiteral("-5")},
    };
    for (const auto &[input, expected] : formats)
        EXPECT_EQ(OrderTaxCalculator::formatTaxPercent(input), expected) << input;
}

// One rounding rule for every shown amount, on the decimal value as written; one reader of backend texts.
TEST(MoneyTest, RoundsHalvesAwayFromZeroOnTheWrittenDigitsAndReadsGroupedAmounts)
{
    // The double for 1.005 lies slightly below the written value, so multiplying by 100 and
    // rounding would give 1.00; the expected 1.01 needs rounding on the decimal digits. The last
    // entry is too large to hold cents, since doubles near 1e17 are 16 apart, and must come back
    // unchanged.
    const struct
    {
        double amount;
        int decimals;
        double expected;
    } rounding[] = {
        {1.005, 2, 1.01},   {0.145, 2, 0.15},    {1.015, 2, 1.02},   {-1.005, 2, -1.01}, {12.345, 2, 12.35},
        {2.675, 2, 2.68},   {1.0005, 3, 1.001},  {12.3455, 3, 12.346}, {0.004, 2, 0.0},  {-0.004, 2, 0.0},
        {1.25, 1, 1.3},     {2.5, 0, 3.0},       {-2.5, 0, -3.0},    {7.0, 2, 7.0},      {1e17 + 0.5, 2, 1e17 + 0.5},
    };
    for (const auto &c : rounding) {
        const double rounded = Money::round(c.amount, c.decimals);
        EXPECT_EQ(rounded, c.expected) << c.amount << " to " << c.decimals;
        // -0.0 == 0.0 is true, so the comparison above cannot catch a negative zero; the sign bit
        // can.
        EXPECT_FALSE(std::signbit(rounded) && rounded == 0.0) << "negative zero for " << c.amount;
    }

    const std::pair<const char *, std::optional<double>> reading[] = {
        {"12.5", 12.5},          {" -3 ", -3.0},          {"1,234.500", 1234.5}, {"12,345,678.9", 12345678.9},
        {"+7", 7.0},             {"1,23.5", std::nullopt}, {"12,34", std::nullopt}, {"abc", std::nullopt},
        {"", std::nullopt},      {"inf", std::nullopt},    {"nan", std::nullopt},   {"1,234", 1234.0},
    };
    for (const auto &[text, expected] : reading)
        EXPECT_EQ(Money::read(QString::fromLatin1(text)), expected) << text;
}

// For random carts the discount shares add up exactly to the discount, and every amount is whole pricingCents.
TEST(OrderTaxCalculatorTest, RandomCartsAlwaysBalanceToTheCent)
{
    std::mt19937 random(20240501);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // uniform includes both bounds, so the draw uniform(0, 7) below reaches all eight rates;
    // adding a rate needs a higher bound there.
    const QList<double> rates{0.0, 16.0, 8.0, 5.0, 15.5, -5.0, 14.975, 100.0};
    constexpr int kCarts = 12000;
    for (int cart = 0; cart < kCarts; ++cart) {
        QList<OrderTaxLine> lines;
        const int lineCount = uniform(1, 25);
        for (int i = 0; i < lineCount; ++i) {
            const double rate = uniform(0, 9) == 0 ? uniform(-2000, 3000) / 100.0 : rates.at(uniform(0, 7));
            // About one price in ten is 0. About a quarter of the others are drawn in thousandths,
            // such as 12.345, so that line amounts can need rounding.
            const double unitPrice = uniform(0, 9) == 0 ? 0.0 : uniform(1, 99999) / (uniform(0, 3) == 0 ? 1000.0 : 100.0);
            lines.append(OrderTaxLine{uniform(1, 12), unitPrice, rate});
        }
        AppliedDiscount discount;
        switch (uniform(0, 3)) {
        case 0: discount = AppliedDiscount::percentage(uniform(0, 10000) / 100.0); break;
        case 1: discount = AppliedDiscount{DiscountType::percentage, uniform(0, 15000) / 100.0, uniform(1, 9)}; break;
        case 2: discount = fixedDiscount(uniform(0, 50000) / 100.0); break;
        default: discount = fixedDiscount(uniform(0, 999) / 100.0, uniform(1, 9)); break;
        }
        const TaxPricingMode mode = uniform(0, 1) == 0 ? TaxPricingMode::exclusive : TaxPricingMode::inclusive;
        const OrderTaxSummary s = OrderTaxCalculator::calculate(discount, lines, mode);
        SCOPED_TRACE(testing::Message() << "cart " << cart << ", mode " << static_cast<int>(mode));

        // The subtotal is rebuilt independently, rounding each line before adding. Two lines of
        // 0.014 give 0.01 + 0.01 = 0.02, while rounding their sum would give 0.03.
        QList<double> gross;
        qint64 grossCents = 0;
        for (const OrderTaxLine &line : lines) {
            gross.append(OrderTaxCalculator::roundMoney(line.unitPrice * line.quantity));
            grossCents += pricingCents(gross.last());
        }
        ASSERT_EQ(pricingCents(s.subtotal), grossCents);
        ASSERT_GE(s.discountAmount, 0.0);

        // The shares are recomputed from the gross amounts, because in inclusive mode the lines
        // hold net discounts, which need not add up to the summary's discount.
        const QList<double> shares = OrderTaxCalculator::allocate(s.discountAmount, gross);
        qint64 shareCents = 0;
        double shareSum = 0.0;
        for (double share : shares) {
            ASSERT_TRUE(isWholeCents(share)) << share;
            shareCents += pricingCents(share);
            shareSum += share;
        }
        if (s.subtotal > 0.0) {
            ASSERT_EQ(shareCents, pricingCents(s.discountAmount));
            // Adding up to 25 doubles can drift, so the sum is rounded once; after that it must be
            // the very same double as the discount.
            ASSERT_EQ(OrderTaxCalculator::roundMoney(shareSum), s.discountAmount);
        }

        for (double amount : {s.subtotal, s.discountAmount, s.taxAmount, s.total, s.linesTotalBeforeDiscount,
                              s.linesTotalAfterTax})
            ASSERT_TRUE(isWholeCents(amount)) << amount;
        qint64 afterTaxCents = 0;
        qint64 lineDiscountCents = 0;
        for (qsizetype i = 0; i < s.lines.size(); ++i) {
            const PricedOrderLine &line = s.lines.at(i);
            for (double amount : {line.totalBeforeDiscount, line.discountAmount, line.totalAfterDiscount,
                                  line.taxAmount, line.totalAfterTax})
                ASSERT_TRUE(isWholeCents(amount)) << "line " << i << ": " << amount;
            ASSERT_GE(line.taxRate, 0.0);
            afterTaxCents += pricingCents(line.totalAfterTax);
            lineDiscountCents += pricingCents(line.discountAmount);
        }
        if (mode == TaxPricingMode::exclusive) {
            // Exclusive lines carry the shares themselves, and the total is what the lines add up to.
            ASSERT_EQ(lineDiscountCents, pricingCents(s.discountAmount));
            ASSERT_EQ(afterTaxCents, pricingCents(s.total));
        } else {
            // Here the total is tied to the tax-inclusive prices, whatever tax is split out of the
            // lines: 13.00 - 1.30 = 11.70 in the worked example.
            ASSERT_EQ(pricingCents(s.total), pricingCents(s.subtotal) - pricingCents(s.discountAmount));
        }
    }
}

// The percentage() factory keeps its value within 0 to 100 and sets no id, while direct
// construction keeps what it is given. amountFor then applies its own limits: not below 0, and for
// a fixed discount not above the subtotal.
TEST(AppliedDiscountTest, AmountsAndClamping)
{
    EXPECT_EQ(AppliedDiscount::percentage(150).value, 100.0);
    EXPECT_EQ(AppliedDiscount::percentage(-5).value, 0.0);
    EXPECT_EQ(AppliedDiscount::percentage(12.5).discountId, std::nullopt);

    struct Case
    {
        AppliedDiscount discount;
        double subtotal;
        double amount;
        // isNone looks at the discount and not at the amount: the default-constructed one is none,
        // while a 0 percent discount with an id is not.
        bool none;
    };
    const QList<Case> cases{
        {AppliedDiscount{}, 20.0, 0.0, true},
        {AppliedDiscount::percentage(10), 20.0, 2.0, false},
        {AppliedDiscount::percentage(10), 0.0, 0.0, false},
        {AppliedDiscount{DiscountType::percentage, 150, 4}, 20.0, 30.0, false}, // backend value, not clamped
        {AppliedDiscount{DiscountType::percentage, 0, 4}, 20.0, 0.0, false},    // counts, but takes nothing
        {AppliedDiscount{DiscountType::percentage, -10, 4}, 20.0, 0.0, false},  // never raises the price
        {fixedDiscount(5), 20.0, 5.0, false},
        {fixedDiscount(25), 20.0, 20.0, false},
        {fixedDiscount(-3, 2), 20.0, 0.0, false},
        {fixedDiscount(5), -1.0, 0.0, false},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(c.discount.amountFor(c.subtotal), c.amount) << c.discount.value;
        EXPECT_EQ(c.discount.isNone(), c.none) << c.discount.value;
    }
}

TEST(AppliedDiscountTest, LabelsAndApiTypes)
{
    EXPECT_EQ(fixedDiscount(2.5).displayLabel(), QStringLiteral("$2.50"));
    EXPECT_EQ(fixedDiscount(5).displayLabel(), QStringLiteral("$5"));
    EXPECT_EQ(AppliedDiscount::percentage(12.5).displayLabel(), QStringLiteral("12.5%"));
    EXPECT_EQ(AppliedDiscount::percentage(10).displayLabel(), QStringLiteral("10%"));

    EXPECT_EQ(AppliedDiscount::typeFromApi(QStringLiteral("PERCENTAGE")), DiscountType::percentage);
    EXPECT_EQ(AppliedDiscount::typeFromApi(QStringLiteral("Fixed")), DiscountType::fixed);
    EXPECT_EQ(AppliedDiscount::typeFromApi(QStringLiteral("bogo")), std::nullopt);

    EXPECT_EQ(parseTaxPricingMode(QStringLiteral("Inclusive")), TaxPricingMode::inclusive);
    // Unlike an unknown discount type, which gives no value, missing, empty or unrecognised text
    // falls back to exclusive. The leading blank in " inclusive" is not trimmed, so that text is
    // unrecognised too.
    for (const std::optional<QString> &text : {std::optional<QString>(QStringLiteral("exclusive")),
                                               std::optional<QString>(QStringLiteral(" inclusive")),
                                               std::optional<QString>(QString()), std::optional<QString>()})
        EXPECT_EQ(parseTaxPricingMode(text), TaxPricingMode::exclusive);
    EXPECT_EQ(taxPricingModeName(TaxPricingMode::inclusive), QStringLiteral("inclusive"));
}

TEST(DiscountEntityTest, ConvertsKnownTypesWithoutClamping)
{
    // The conversion reads the type text on each call, so the edits below take effect at once. Id
    // 7 and value 150 pass through unchanged, and an unknown type yields no discount.
    DiscountEntity entity{7, QStringLiteral("Staff"), QStringLiteral("Percentage"), 150.0, {}, {}, {}, {}};
    EXPECT_TRUE(entity.isPercentage());
    EXPECT_FALSE(entity.isFixed());
    EXPECT_EQ(entity.toAppliedDiscount(), (AppliedDiscount{DiscountType::percentage, 150.0, 7}));
    entity.type = QStringLiteral("FIXED");
    EXPECT_EQ(entity.toAppliedDiscount(), (AppliedDiscount{DiscountType::fixed, 150.0, 7}));
    entity.type = QStringLiteral("voucher");
    EXPECT_EQ(entity.toAppliedDiscount(), std::nullopt);
}

TEST(DiscountEntityTest, TitlesAndDescriptions)
{
    const QString english = QStringLiteral("en");
    struct Case
    {
        QString type;
        double value;
        QString title;
        QString description;
    };
    // Without texts of its own a discount gets them built from type and value, and an unknown type
    // falls back to the name. These texts write $2.5 where displayLabel writes $2.50, so sharing
    // one formatter would break one set of expectations.
    const QList<Case> cases{
        {QStringLiteral("percentage"), 10.0, QStringLiteral("10% OFF"), QStringLiteral("Apply 10% discount to this order")},
        {QStringLiteral("percentage"), 12.5, QStringLiteral("12.5% OFF"),
         QStringLiteral("Apply 12.5% discount to this order")},
        {QStringLiteral("fixed"), 2.5, QStringLiteral("$2.5 Off"), QStringLiteral("Apply $2.5 discount to this order")},
        {QStringLiteral("fixed"), 5.0, QStringLiteral("$5 Off"), QStringLiteral("Apply $5 discount to this order")},
        {QStringLiteral("other"), 5.0, QStringLiteral("Staff"), QStringLiteral("Staff")},
    };
    for (const Case &c : cases) {
        const DiscountEntity entity{1, QStringLiteral("Staff"), c.type, c.value, {}, {}, {}, {}};
        EXPECT_EQ(entity.localizedTitle(english), c.title);
        EXPECT_EQ(entity.localizedDescription(english), c.description);
    }

    // The fields after the value start with Arabic title, English title and Arabic description. A
    // stored text in the other language wins over a built one, so the Arabic title is returned
    // here and not "$5 Off".
    const DiscountEntity arabicOnly{1,  QStringLiteral("Staff"), QStringLiteral("fixed"), 5.0, QStringLiteral("خصم"),
                                    {}, QStringLiteral("وصف"),   {}};
    EXPECT_EQ(arabicOnly.localizedTitle(english), QStringLiteral("خصم"));
    EXPECT_EQ(arabicOnly.localizedDescription(english), QStringLiteral("وصف"));
    const DiscountEntity both{1, {}, QStringLiteral("fixed"), 5.0, QStringLiteral("خصم"), QStringLiteral("Deal"),
                              {}, {}};
    EXPECT_EQ(both.localizedTitle(english), QStringLiteral("Deal"));
    EXPECT_EQ(both.localizedTitle(QStringLiteral("ar")), QStringLiteral("خصم"));
}
