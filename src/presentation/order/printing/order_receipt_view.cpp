/*
 * Lays out the customer receipt from top to bottom: heading, order details, lines, sums, thanks
 * and the QR code. It calculates no amounts; the figures come ready from the receipt and are just
 * formatted here. Empty details are skipped, while the subtotal, tax and total rows are printed
 * even at zero. Amounts and times are forced left to right so that they read the same in both
 * layout directions.
 */
#include "presentation/order/printing/order_receipt_view.h"

#include "core/localization/s.h"
#include "presentation/order/printing/print_document.h"

#include <QLocale>

namespace {

constexpr qreal receiptLineHeight = 1.3;

PrintTextStyle receiptStyle(int pixelSize, QFont::Weight weight = QFont::Medium)
{
    return {pixelSize, weight, receiptLineHeight};
}

// Without the forced direction, the currency sign could move to the other side of the digits in a
// right-to-left receipt.
QString receiptMoney(double amount)
{
    return PrintDocument::leftToRight(formatReceiptMoney(amount));
}

} // namespace

OrderReceiptView::OrderReceiptView(OrderReceipt receipt, Qt::LayoutDirection direction)
    : m_receipt(std::move(receipt)), m_direction(direction)
{
}

QImage OrderReceiptView::render() const
{
    using Align = PrintDocument::Align;
    const OrderReceipt &r = m_receipt;
    PrintDocument doc(width, QMargins(20, 16, 20, 16), m_direction);
    const PrintTextStyle pairLabel = receiptStyle(16);
    const PrintTextStyle pairValue = receiptStyle(16);

    doc.addText(S::orderReceiptTitle(), receiptStyle(28, QFont::Bold), Align::center);
    if (!r.branchName.isEmpty()) {
        doc.addGap(6);
        doc.addText(r.branchName, receiptStyle(18, QFont::DemiBold), Align::center);
    }
    doc.addGap(8);
    doc.addText(PrintDocument::leftToRight(r.printedAt.toString(QStringLiteral("yyyy-MM-dd  HH:mm"))), receiptStyle(16),
                Align::center);
    doc.addGap(10);

    // Each detail brings its own row, so a missing one leaves neither a label without a value nor
    // a gap.
    if (!r.orderNumber.isEmpty())
        doc.addPairRow(S::orderReceiptNumber(), r.orderNumber, pairLabel, pairValue);
    if (!r.cashier.isEmpty())
        doc.addPairRow(S::orderReceiptCashier(), r.cashier, pairLabel, pairValue);
    if (!r.payment.isEmpty())
        doc.addPairRow(S::orderReceiptPayment(), r.payment, pairLabel, pairValue);
    doc.addGap(8);
    doc.addRule(1);

    for (const OrderReceiptLine &line : r.lines) {
        doc.addGap(8);
        doc.addText(line.name, receiptStyle(18, QFont::Bold), Align::start);
        if (line.toppings && !line.toppings->trimmed().isEmpty()) {
            doc.addGap(2);
            doc.addText(*line.toppings, receiptStyle(14, QFont::DemiBold), Align::start);
        }
        doc.addGap(4);
        // The shortest form of the quantity drops needless decimals: 2.0 prints as "2", and 1.25
        // at 4.00 gives "1.25 x $4.00" with "$5.00" beside it. The whole expression is forced left
        // to right, or quantity and price could trade places.
        doc.addPairRow(PrintDocument::leftToRight(
                           QString(QString::number(line.quantity, 'g', QLocale::FloatingPointShortest) + u" x "
                                   + formatReceiptMoney(line.unitPrice))),
                       receiptMoney(line.lineTotal), receiptStyle(16), receiptStyle(16, QFont::Bold));
    }

    doc.addGap(8);
    doc.addRule(1);
    doc.addGap(8);
    doc.addPairRow(S::orderSubtotal(), receiptMoney(r.subtotal), pairLabel, pairValue);
    // The label tells whether the tax is already contained in the prices or added on top; the
    // amount is shown the same way in both cases.
    doc.addPairRow(r.taxIncluded ? S::orderTaxIncluded(r.taxPercent) : S::orderTax(r.taxPercent),
                   receiptMoney(r.tax), pairLabel, pairValue);
    // The discount is held as a positive amount and gets its minus sign here: 2.0 prints as
    // "-$2.00". At zero the row is left out, along with any label.
    if (r.discount > 0) {
        QString label = S::orderDiscount();
        if (!r.discountLabel.isEmpty())
            label += QString(u" (" + r.discountLabel + u')');
        // The sign is joined to the amount before the direction is forced, which keeps it in front
        // of the currency sign.
        const QString value = PrintDocument::leftToRight(QString(u'-' + formatReceiptMoney(r.discount)));
        doc.addPairRow(label, value, pairLabel, pairValue);
    }
    doc.addGap(4);
    doc.addRule(1);
    doc.addGap(6);
    doc.addPairRow(S::orderTotal(), receiptMoney(r.total), receiptStyle(22, QFont::Bold), receiptStyle(22, QFont::Bold));

    doc.addGap(14);
    doc.addText(S::orderReceiptThankYou(), receiptStyle(18, QFont::DemiBold), Align::center);

    // An empty code counts as none, and the gaps around the code go with it, so a receipt without
    // one ends after the thanks.
    if (r.qrCode && !r.qrCode->isEmpty()) {
        doc.addGap(16);
        doc.addQrCode(*r.qrCode, 200, 8);
        // The notice stands directly under the code it qualifies and is drawn just together with
        // it.
        if (r.simulated) {
            doc.addGap(6);
            doc.addText(S::orderReceiptSimulated(), receiptStyle(16, QFont::Bold), Align::center);
        }
        doc.addGap(18);
    }
    return doc.render();
}
