#pragma once

#include "domain/pricing/applied_discount.h"
#include "domain/pricing/order_tax_summary.h"
#include "domain/pricing/tax_pricing_mode.h"

#include <QList>
#include <QString>

// Turns the cart into money. The cart panel, the order sent to the backend and the receipt all use
// this one calculation, so they agree to the cent; the order of the roundings is part of the result.
class OrderTaxCalculator
{
public:
    static OrderTaxSummary calculate(const AppliedDiscount &discount, const QList<OrderTaxLine> &lines,
                                      TaxPricingMode mode);

    // To cents, halves away from zero.
    static double roundMoney(double amount);
    // 16 for 16.0 and 16.0004; 12.31 for 12.31.
    static QString formatTaxPercent(double percent);

    // Spreads `amount` over the gross amounts in proportion, in whole cents; the rounding
    // difference lands on the last line, so the shares add up to `amount`.
    static QList<double> allocate(double amount, const QList<double> &grossAmounts);
};
