/*
 * Prices a cart in one pass. calculate rounds each line's gross to cents, takes the discount from
 * their sum, lets allocate split it over the lines, and has priceLine work out tax line by line
 * before the totals are added up. Later steps build on already rounded values, so moving or
 * dropping a rounding can shift results by a cent. No state is kept between calls.
 */
#include "domain/pricing/order_tax_calculator.h"

#include "domain/pricing/money.h"

#include <cmath>

namespace {
PricedOrderLine priceLine(const OrderTaxLine &input, double gross, double share, TaxPricingMode mode)
{
    const double rate = input.taxRatePercentage < 0.0 ? 0.0 : input.taxRatePercentage;
    const double afterDiscount = OrderTaxCalculator::roundMoney(gross - share);
    PricedOrderLine line;
    line.taxRate = rate;
    if (mode == TaxPricingMode::inclusive && rate > 0.0) {
        // The tax of a tax-inclusive amount x is taken as x × rate ÷ 100 of x itself.
        line.totalBeforeDiscount =
            OrderTaxCalculator::roundMoney(gross - OrderTaxCalculator::roundMoney(gross * rate / 100.0));
        line.taxAmount = OrderTaxCalculator::roundMoney(afterDiscount * rate / 100.0);
        // The discount is restated without tax, as the difference of the two net amounts. Gross
        // 100, share 10, rate 15: net before is 85, tax 13.50, net after 76.50, so the discount is
        // 8.50 and the line ends at 90 again.
        line.discountAmount = OrderTaxCalculator::roundMoney(
            line.totalBeforeDiscount - OrderTaxCalculator::roundMoney(afterDiscount - line.taxAmount));
        if (line.discountAmount < 0.0)
            line.discountAmount = 0.0;
        line.totalAfterDiscount = OrderTaxCalculator::roundMoney(line.totalBeforeDiscount - line.discountAmount);
        line.totalAfterTax = OrderTaxCalculator::roundMoney(line.totalAfterDiscount + line.taxAmount);
        // Derived from the net line total and left unrounded, so 85 over 3 units stays 28.333…;
        // the zero check avoids a division by zero.
        line.unitPrice = input.quantity == 0 ? 0.0 : line.totalBeforeDiscount / input.quantity;
    } else {
        line.taxAmount = OrderTaxCalculator::roundMoney(afterDiscount * rate / 100.0);
        line.totalAfterTax = OrderTaxCalculator::roundMoney(afterDiscount + line.taxAmount);
        line.unitPrice = input.unitPrice;
        line.totalBeforeDiscount = gross;
        line.discountAmount = share;
        line.totalAfterDiscount = afterDiscount;
    }
    return line;
}
} // namespace

double OrderTaxCalculator::roundMoney(double amount)
{
    return Money::round(amount, 2);
}

QString OrderTaxCalculator::formatTaxPercent(double percent)
{
    const double whole = std::round(percent);
    if (std::abs(percent - whole) >= 0.001)
        return QString::number(percent, 'f', 2);
    // Rounding -0.0004 gives a negative zero; adding 0.0 keeps the minus sign out of the text.
    return QString::number(whole + 0.0, 'f', 0);
}

QList<double> OrderTaxCalculator::allocate(double amount, const QList<double> &grossAmounts)
{
    QList<double> shares(grossAmounts.size(), 0.0);
    // Written as a negated comparison so that NaN also ends here with all shares zero, as does the
    // total below, which is a divisor.
    if (grossAmounts.isEmpty() || !(amount > 0.0))
        return shares;
    double grossTotal = 0.0;
    for (double gross : grossAmounts)
        grossTotal += gross;
    if (!(grossTotal > 0.0))
        return shares;
    double remaining = amount;
    const qsizetype last = grossAmounts.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        // Rounded to whole cents per line: 10 over three equal lines gives 3.33, 3.33 and, from
        // what remains, 3.34.
        const double cents = std::round(grossAmounts.at(i) / grossTotal * amount * 100.0);
        shares[i] = cents / 100.0;
        // Rounding at each step stops binary errors from building up in the remainder.
        remaining = roundMoney(remaining - cents / 100.0);
    }
    shares[last] = roundMoney(remaining);
    return shares;
}

OrderTaxSummary OrderTaxCalculator::calculate(const AppliedDiscount &discount, const QList<OrderTaxLine> &lines,
                                              TaxPricingMode mode)
{
    OrderTaxSummary summary;
    // An empty cart yields all zeros; lines.first() further down relies on this return.
    if (lines.isEmpty())
        return summary;

    QList<double> gross;
    gross.reserve(lines.size());
    double grossSum = 0.0;
    for (const OrderTaxLine &line : lines) {
        // Rounded per line before summing, so the subtotal equals the sum of the line amounts: 3 ×
        // 0.333 counts as 1.00.
        gross.append(roundMoney(line.unitPrice * line.quantity));
        grossSum += gross.last();
    }
    summary.subtotal = roundMoney(grossSum);
    // Must be in whole cents before allocate runs, because the shares have to add up to it.
    summary.discountAmount = roundMoney(discount.amountFor(summary.subtotal));
    const QList<double> shares = allocate(summary.discountAmount, gross);

    summary.lines.reserve(lines.size());
    double taxSum = 0.0;
    double beforeDiscountSum = 0.0;
    double afterTaxSum = 0.0;
    double netSum = 0.0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PricedOrderLine priced = priceLine(lines.at(i), gross.at(i), shares.at(i), mode);
        taxSum += priced.taxAmount;
        beforeDiscountSum += priced.totalBeforeDiscount;
        afterTaxSum += priced.totalAfterTax;
        netSum += priced.totalAfterDiscount;
        summary.lines.append(priced);
    }
    summary.taxAmount = roundMoney(taxSum);
    summary.linesTotalBeforeDiscount = roundMoney(beforeDiscountSum);
    summary.linesTotalAfterTax = roundMoney(afterTaxSum);
    const double net = roundMoney(netSum);

    // Inclusive prices already contain the tax, so only the discount comes off. 100 with 10 off at
    // 15 % totals 90 when inclusive and 103.50 when exclusive.
    summary.total = mode == TaxPricingMode::inclusive ? roundMoney(summary.subtotal - summary.discountAmount)
                                                      : summary.linesTotalAfterTax;

    const double firstRate = lines.first().taxRatePercentage;
    bool sameRate = true;
    for (const OrderTaxLine &line : lines)
        sameRate = sameRate && line.taxRatePercentage == firstRate;
    // Lines sharing one rate show it as given. Mixed rates show the effective one: 100 net at 15 %
    // plus 100 at 0 % gives 7.5. With no positive net it stays 0.
    if (sameRate)
        summary.displayTaxPercent = firstRate;
    else if (net > 0.0)
        summary.displayTaxPercent = roundMoney(summary.taxAmount / net * 100.0);
    return summary;
}
