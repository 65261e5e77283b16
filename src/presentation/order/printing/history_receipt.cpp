/*
 * Rebuilds a printable receipt from the text amounts of a past order. The line subtotals are
 * summed first, then the order's total is held against that sum. The sign of the difference
 * decides whether it becomes tax or discount, so at most one of the two is non-zero.
 */
#include "presentation/order/printing/history_receipt.h"

#include "domain/pricing/money.h"

#include <cmath>

namespace {

// Text that cannot be read as an amount counts as zero, so one bad field does not stop the
// reprint.
double parsed(const QString &text)
{
    return Money::read(text).value_or(0.0);
}

QString taxPercentOf(double tax, double subtotal)
{
    if (subtotal <= 0.0 || tax <= 0.0)
        return QStringLiteral("0");
    const double percent = tax / subtotal * 100.0;
    // Amounts rounded to cents rarely give an exact rate: 1.50 on 9.99 is 15.015 and prints as
    // "15", while 0.83 on 5.50 is 15.09 and keeps its decimals.
    const double whole = std::round(percent);
    if (std::fabs(percent - whole) <= 0.05)
        return QString::number(static_cast<qint64>(whole));
    return QString::number(percent, 'f', 2);
}

} // namespace

OrderReceipt HistoryReceipt::fromOrder(const QString &branchName, const QString &cashierName,
                                       const std::optional<EInvoiceEntity> &eInvoice,
                                       const OrderHistoryOrderEntity &order, const QDateTime &printedAt)
{
    OrderReceipt receipt;
    for (const OrderHistoryItemEntity &item : order.items) {
        OrderReceiptLine line;
        line.name = item.itemName;
        line.quantity = parsed(item.itemQuantity);
        line.unitPrice = parsed(item.itemPrice);
        line.lineTotal = parsed(item.itemSubtotal);
        receipt.subtotal += line.lineTotal;
        receipt.lines.append(line);
    }
    receipt.total = parsed(order.totalPrice);
    // Lines of 20.00 with a total of 23.00 give tax 3.00 at "15"; a total of 18.00 gives discount
    // 2.00. The 0.0005 margin keeps floating-point residue of the sum from showing up as either.
    const double difference = receipt.total - receipt.subtotal;
    receipt.tax = difference > 0.0005 ? difference : 0.0;
    receipt.discount = difference < -0.0005 ? -difference : 0.0;
    receipt.taxPercent = taxPercentOf(receipt.tax, receipt.subtotal);
    receipt.taxIncluded = false;
    receipt.branchName = branchName.trimmed();
    receipt.cashier = cashierName.trimmed();
    receipt.orderNumber = order.orderNumber;
    receipt.payment = order.paymentMethod.value_or(QString()).trimmed();
    receipt.printedAt = printedAt;
    if (eInvoice) {
        receipt.qrCode = eInvoice->printableQrCode();
        receipt.simulated = eInvoice->simulated;
    }
    return receipt;
}
