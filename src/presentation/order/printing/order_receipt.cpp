/*
 * Turns the cart into receipt values that no longer depend on it. One pass over the lines builds
 * both the printed lines and the input for the tax calculation, and the calculator then supplies
 * the subtotal, discount, tax and total. The order number stays empty until copyWith fills it in.
 */
#include "presentation/order/printing/order_receipt.h"

#include "core/localization/money_text.h"
#include "domain/pricing/order_tax_calculator.h"

OrderReceipt OrderReceipt::fromCart(const QString &branchName, const QString &cashierName,
                                    const AppliedDiscount &discount, const QString &languageCode,
                                    const QList<CartLineEntity> &lines, TaxPricingMode mode,
                                    const QString &paymentLabel)
{
    QList<OrderTaxLine> taxLines;
    taxLines.reserve(lines.size());
    OrderReceipt receipt;
    receipt.lines.reserve(lines.size());
    for (const CartLineEntity &line : lines) {
        taxLines.append({line.quantity, line.unitPrice, line.product.taxRatePercentage});
        // The line total is before discount: 3 at 2.50 gives 7.50.
        receipt.lines.append({line.orderName(languageCode), static_cast<double>(line.quantity), line.unitPrice,
                              line.quantity * line.unitPrice, line.toppingsLabel(languageCode)});
    }
    const OrderTaxSummary summary = OrderTaxCalculator::calculate(discount, taxLines, mode);

    receipt.branchName = branchName.trimmed();
    receipt.cashier = cashierName.trimmed();
    receipt.payment = paymentLabel.trimmed();
    // Provisional; copyWith replaces it with the time it is given.
    receipt.printedAt = QDateTime::currentDateTime();
    receipt.subtotal = summary.subtotal;
    receipt.discount = summary.discountAmount;
    // A percentage counts as in effect when its value is above zero or it refers to a stored
    // discount by id, so one with value 0 and an id still gets its label. A discount of another
    // type leaves the label empty.
    const bool percentageInEffect = discount.type == DiscountType::percentage
                                    && (discount.value > 0.0 || discount.discountId.has_value());
    if (percentageInEffect)
        receipt.discountLabel = discount.displayLabel();
    receipt.tax = summary.taxAmount;
    receipt.taxPercent = OrderTaxCalculator::formatTaxPercent(summary.displayTaxPercent);
    receipt.taxIncluded = mode == TaxPricingMode::inclusive;
    receipt.total = summary.total;
    return receipt;
}

// Works on a copy, so the receipt built from the cart can be reused for another print. The
// simulated flag, number and time are overwritten in any case; the QR code is replaced just when a
// new one is given.
OrderReceipt OrderReceipt::copyWith(bool simulatedValue, const QString &orderNumberValue,
                                    const QDateTime &printedAtValue, const std::optional<QString> &qrCodeValue) const
{
    OrderReceipt copy = *this;
    copy.simulated = simulatedValue;
    copy.orderNumber = orderNumberValue;
    copy.printedAt = printedAtValue;
    if (qrCodeValue)
        copy.qrCode = qrCodeValue;
    return copy;
}

QString formatReceiptMoney(double amount)
{
    return MoneyText::format(amount);
}
