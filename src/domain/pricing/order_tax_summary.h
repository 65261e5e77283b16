#pragma once

#include <QList>

// One cart line as the calculator sees it.
struct OrderTaxLine
{
    int quantity = 0;
    double unitPrice = 0.0;
    double taxRatePercentage = 0.0;

    friend bool operator==(const OrderTaxLine &, const OrderTaxLine &) = default;
};

// One priced line. In inclusive mode with a positive rate, the amounts before and after discount
// and the discount share are without tax.
struct PricedOrderLine
{
    double unitPrice = 0.0;
    double totalBeforeDiscount = 0.0;
    double discountAmount = 0.0;
    double totalAfterDiscount = 0.0;
    double taxRate = 0.0; // negative input rates become 0
    double taxAmount = 0.0;
    double totalAfterTax = 0.0;

    friend bool operator==(const PricedOrderLine &, const PricedOrderLine &) = default;
};

struct OrderTaxSummary
{
    double subtotal = 0.0;
    double discountAmount = 0.0;
    double taxAmount = 0.0;
    double total = 0.0;
    double linesTotalBeforeDiscount = 0.0;
    double linesTotalAfterTax = 0.0;
    double displayTaxPercent = 0.0;
    QList<PricedOrderLine> lines{};

    friend bool operator==(const OrderTaxSummary &, const OrderTaxSummary &) = default;
};
