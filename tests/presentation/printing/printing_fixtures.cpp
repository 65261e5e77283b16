/*
 * Shared helpers for the printing tests: a log capture, builders for cart lines, receipts and
 * kitchen tickets, and picture measurements. The capture installs itself as Qt's process-wide
 * message handler and is reached through one static pointer, so only one may live at a time. The
 * sample documents depend on nothing but the line count, the language flag and a fixed time, so
 * equal arguments give equal documents. The picture functions reduce pixels to black and paper, or
 * report where dark pixels lie.
 */
#include "printing_fixtures.h"

#include <QMutexLocker>

#include <algorithm>

namespace printing_test {

PrintingLogCapture *PrintingLogCapture::s_active = nullptr;

PrintingLogCapture::PrintingLogCapture()
{
    // The instance is published before the handler goes in, so a message arriving right after the
    // swap already finds it.
    s_active = this;
    m_previous = qInstallMessageHandler(&PrintingLogCapture::handler);
}

PrintingLogCapture::~PrintingLogCapture()
{
    qInstallMessageHandler(m_previous);
    s_active = nullptr;
}

void PrintingLogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    PrintingLogCapture *capture = s_active;
    // qstrcmp compares the category's text, not its address. A matching message is stored and goes
    // no further; messages of other categories fall through to the handler installed before.
    if (capture && context.category && qstrcmp(context.category, "vantro.printing") == 0) {
        // Messages arrive on whichever thread logs them, so the list is guarded here and in
        // lines().
        QMutexLocker lock(&capture->m_mutex);
        capture->m_lines.append(message);
        return;
    }
    if (capture && capture->m_previous)
        capture->m_previous(type, context, message);
}

QStringList PrintingLogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

bool PrintingLogCapture::contains(const QString &part) const
{
    // Searches a snapshot: lines() takes the lock itself, and the mutex is not recursive, so
    // holding it here as well would deadlock.
    const QStringList all = lines();
    for (const QString &line : all) {
        if (line.contains(part))
            return true;
    }
    return false;
}

CartLineEntity cartLine(const LineDraft &draft)
{
    CartLineEntity line;
    line.product.id = draft.productId;
    line.product.nameEn = draft.nameEn;
    line.product.nameAr = draft.nameAr;
    line.product.categoryId = draft.categoryId;
    line.product.price = draft.unitPrice;
    line.product.taxRatePercentage = draft.taxRate;
    line.quantity = draft.quantity;
    line.unitPrice = draft.unitPrice;
    line.toppings = draft.toppings;
    return line;
}

SelectedToppingEntity selectedTopping(int id, const QString &nameEn, int quantity, const QString &nameAr)
{
    SelectedToppingEntity topping;
    topping.toppingId = id;
    topping.nameEn = nameEn;
    topping.nameAr = nameAr;
    topping.quantity = quantity;
    topping.unitPrice = 0.5;
    return topping;
}

QDateTime fixedTime()
{
    return QDateTime(QDate(2024, 5, 7), QTime(13, 45));
}

OrderReceipt sampleReceipt(int lines, bool arabic)
{
    OrderReceipt receipt;
    receipt.branchName = arabic ? QStringLiteral("فرع وسط البلد") : QStringLiteral("Downtown");
    receipt.cashier = arabic ? QStringLiteral("سارة") : QStringLiteral("Sarah");
    receipt.orderNumber = QStringLiteral("42");
    receipt.payment = arabic ? QStringLiteral("نقداً") : QStringLiteral("Cash");
    receipt.printedAt = fixedTime();
    double subtotal = 0;
    for (int i = 0; i < lines; ++i) {
        OrderReceiptLine line;
        line.name = arabic ? QString(u"شاورما دجاج - كبير " + QString::number(i + 1))
                           : QString(u"Chicken shawarma - Large " + QString::number(i + 1));
        // Quantities cycle 1, 2, 3 and prices rise by 1 from 3.5. Three lines give 3.5 + 9 + 16.5
        // = 29 as the subtotal.
        line.quantity = 1 + i % 3;
        line.unitPrice = 3.5 + i;
        line.lineTotal = line.quantity * line.unitPrice;
        if (i % 2 == 0)
            line.toppings = arabic ? QStringLiteral("ثوم · جبنة ×2") : QStringLiteral("Garlic · Cheese ×2");
        subtotal += line.lineTotal;
        receipt.lines.append(line);
    }
    receipt.subtotal = subtotal;
    receipt.discount = subtotal * 0.1;
    receipt.discountLabel = QStringLiteral("10%");
    receipt.taxPercent = QStringLiteral("16");
    // Tax applies after the discount: 29 less 2.9 leaves 26.1, the tax is 4.176 and the total
    // 30.276.
    receipt.tax = (subtotal - receipt.discount) * 0.16;
    receipt.total = subtotal - receipt.discount + receipt.tax;
    receipt.qrCode = QStringLiteral("AQ1WYW50cm8gUE9TIERlbW8CDzMxMDEyMjM5MzUwMDAwMwMUMjAyNC0wNS0wN1QxMzo0NTowMFo=");
    receipt.simulated = true;
    return receipt;
}

KitchenTicket sampleTicket(int lines, bool arabic)
{
    KitchenTicket ticket;
    ticket.orderNumber = QStringLiteral("42");
    ticket.channelName = arabic ? QStringLiteral("طلبات") : QStringLiteral("Dine in");
    ticket.printedAt = fixedTime();
    for (int i = 0; i < lines; ++i) {
        KitchenTicketLine line;
        line.name = arabic ? QString(u"برجر لحم مزدوج " + QString::number(i + 1))
                           : QString(u"Double beef burger " + QString::number(i + 1));
        line.quantity = 1 + i % 4;
        // Toppings start at the second line and then sit on every other one, so a one-line ticket
        // has none.
        if (i % 2 == 1)
            line.toppings = arabic ? QStringLiteral("بدون بصل · مخلل ×2") : QStringLiteral("No onion · Pickles ×2");
        ticket.lines.append(line);
    }
    ticket.categoryNames = arabic ? QStringList{QStringLiteral("المشاوي")} : QStringList{QStringLiteral("Grill")};
    return ticket;
}

QImage thresholdRgba(QByteArrayView rgba, int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        // QImage pads rows to a multiple of four bytes, so 10 pixels take 12 and the start of a
        // row has to be asked for.
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The source has no padding: the caller must supply at least width × height × 4 bytes.
            // The cast keeps the offset from overflowing int.
            const auto *p = reinterpret_cast<const uchar *>(rgba.data()) + (qsizetype(y) * width + x) * 4;
            const bool black = p[3] > 32 && (30 * p[0] + 59 * p[1] + 11 * p[2]) / 100 < 180;
            row[x] = black ? 0 : 255;
        }
    }
    return image;
}

std::optional<std::pair<int, int>> inkColumns(const QImage &image, int top, int bottom)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // Start values beyond both ends: the first dark pixel replaces both, and last still being -1
    // means that the band was blank.
    int first = gray.width();
    int last = -1;
    // The band is clipped to the image, so a top below 0 or a bottom past the last row is allowed.
    for (int y = std::max(0, top); y < std::min(bottom, gray.height()); ++y) {
        const uchar *row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            if (row[x] < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    if (last < 0)
        return std::nullopt;
    return std::make_pair(first, last);
}

std::optional<std::pair<int, int>> inkRows(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    int first = -1;
    int last = -1;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *row = gray.constScanLine(y);
        if (std::any_of(row, row + gray.width(), [](uchar value) { return value < 128; })) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    if (last < 0)
        return std::nullopt;
    return std::make_pair(first, last);
}

} // namespace printing_test
