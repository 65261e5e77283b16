/*
 * Renders receipts, kitchen tickets and single rows to images, then checks heights and inked
 * columns or rows instead of drawing calls. Height tests compare each variant with a base
 * document, so an expected value states only what one optional block adds. QR codes and PDF pages
 * go through runTool to zbarimg, pdfinfo and pdftoppm, which must be installed where the tests
 * run. The print language is set by a scoped object before a view is built.
 */
#include "printing_fixtures.h"

#include "presentation/order/printing/kitchen_ticket_view.h"
#include "presentation/order/printing/order_receipt_view.h"
#include "presentation/order/printing/print_document.h"
#include "presentation/order/printing/receipt_pdf_page.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace printing_test;

// Returns only the standard output. A tool that cannot start or runs beyond 30 seconds adds a test
// failure and gives an empty string, and exitCode then keeps the caller's value. A nonzero exit
// code is no failure here; callers check it or what the tool produced.
QString runTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Goes through a file because zbarimg is given a path. With --raw it prints the payload without
// the symbology name, and trimmed() drops the closing line break. The exit code starts at -1, so a
// run that never finished fails the check as well.
QString decodeQr(const QImage &image, const QString &path)
{
    EXPECT_TRUE(image.save(path, "PNG"));
    int exitCode = -1;
    const QString out = runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path}, &exitCode);
    EXPECT_EQ(exitCode, 0) << "zbarimg found no code in " << path.toStdString();
    return out.trimmed();
}

TEST(ReceiptRenderingTest, QrCodeOnTheReceiptDecodesToTheInvoiceText)
{
    TestTempDir dir;
    for (const bool arabic : {false, true}) {
        ScopedPrintLanguage language(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        const OrderReceipt receipt = sampleReceipt(3, arabic);
        const QImage image =
            OrderReceiptView(receipt, arabic ? Qt::RightToLeft : Qt::LeftToRight).render();
        EXPECT_EQ(image.width(), 280);
        EXPECT_EQ(decodeQr(image, dir.filePath(arabic ? QStringLiteral("ar.png") : QStringLiteral("en.png"))),
                  *receipt.qrCode)
            << (arabic ? "Arabic" : "English");
    }
}

// Measures each block as the difference from a receipt with one line and no optional blocks. When
// a font size or spacing in the view changes, the matching sum here must change too.
TEST(ReceiptRenderingTest, OptionalBlocksAddTheirLaidOutHeight)
{
    ScopedPrintLanguage language(QStringLiteral("en"));
    OrderReceipt base;
    base.printedAt = fixedTime();
    base.lines = {{QStringLiteral("Tea"), 1, 2.0, 2.0, std::nullopt}};
    base.subtotal = base.total = 2.0;
    base.taxPercent = QStringLiteral("0");
    const int baseHeight = OrderReceiptView(base, Qt::LeftToRight).render().height();

    // Line boxes are 1.3 × the font size; a pair row has 2 above and below.
    const qreal pairRow = 2 + 16 * 1.3 + 2;
    struct Case
    {
        const char *name;
        std::function<void(OrderReceipt &)> change;
        qreal extra;
    };
    // A second line costs 8 + 23.4 + 4 + 24.8 = 60.2 pixels. The rows with 0 show what counts as
    // absent: a discount label without an amount, toppings of spaces only, the simulated flag
    // without a QR code, and a QR code that is set but empty. With a QR code, the simulated flag
    // adds 6 + 20.8 to the plain code's 234.
    const Case cases[] = {
        {"branch name", [](OrderReceipt &r) { r.branchName = QStringLiteral("Downtown"); }, 6 + 18 * 1.3},
        {"order number", [](OrderReceipt &r) { r.orderNumber = QStringLiteral("3"); }, pairRow},
        {"cashier", [](OrderReceipt &r) { r.cashier = QStringLiteral("Sarah"); }, pairRow},
        {"payment", [](OrderReceipt &r) { r.payment = QStringLiteral("Cash"); }, pairRow},
        {"discount", [](OrderReceipt &r) { r.discount = 0.5; }, pairRow},
        {"zero discount", [](OrderReceipt &r) { r.discountLabel = QStringLiteral("0%"); }, 0},
        {"toppings", [](OrderReceipt &r) { r.lines[0].toppings = QStringLiteral("Mint"); }, 2 + 14 * 1.3},
        {"blank toppings", [](OrderReceipt &r) { r.lines[0].toppings = QStringLiteral("  "); }, 0},
        {"another line", [](OrderReceipt &r) { r.lines.append(r.lines[0]); }, 8 + 18 * 1.3 + 4 + pairRow},
        {"QR code", [](OrderReceipt &r) { r.qrCode = QStringLiteral("QR"); }, 16 + 200 + 18},
        {"simulated QR code",
         [](OrderReceipt &r) {
             r.qrCode = QStringLiteral("QR");
             r.simulated = true;
         },
         16 + 200 + 6 + 16 * 1.3 + 18},
        {"simulated without a QR code", [](OrderReceipt &r) { r.simulated = true; }, 0},
        {"empty QR code", [](OrderReceipt &r) { r.qrCode = QString(); }, 0},
    };
    for (const Case &c : cases) {
        OrderReceipt changed = base;
        c.change(changed);
        const int height = OrderReceiptView(changed, Qt::LeftToRight).render().height();
        // Image heights are whole pixels and the sums are not, hence the tolerance: the 29.4 for a
        // branch name is met by 29 or 30.
        EXPECT_NEAR(height - baseHeight, c.extra, 1.0) << c.name;
    }
}

TEST(KitchenTicketRenderingTest, OptionalBlocksAddTheirLaidOutHeight)
{
    ScopedPrintLanguage language(QStringLiteral("en"));
    KitchenTicket base;
    base.printedAt = fixedTime();
    base.lines = {{QStringLiteral("Burger"), 2, std::nullopt}};
    const int baseHeight = KitchenTicketView(base, Qt::LeftToRight).render().height();

    struct Case
    {
        const char *name;
        std::function<void(KitchenTicket &)> change;
        qreal extra;
    };
    // The sums come to 38, 33, 58, 44.5 and 19.5 pixels. A line is as tall as its taller column,
    // so toppings add only the part by which the name column, 25 + 2 + 20 = 47, exceeds the
    // quantity's 27.5.
    const Case cases[] = {
        {"order number", [](KitchenTicket &t) { t.orderNumber = QStringLiteral("17"); }, 2 + 36},
        {"channel", [](KitchenTicket &t) { t.channelName = QStringLiteral("Talabat"); }, 8 + 20 * 1.25},
        {"two sections",
         [](KitchenTicket &t) { t.categoryNames = {QStringLiteral("Grill"), QStringLiteral("Bar")}; },
         10 + 2 * (16 * 1.25 + 4)},
        // A rule between lines, then the quantity (22 × 1.25) is the taller column, 8 above and below.
        {"another line", [](KitchenTicket &t) { t.lines.append(t.lines[0]); }, 1 + 8 + 22 * 1.25 + 8},
        // With toppings the name column (20 × 1.25 + 2 + 16 × 1.25) outgrows the quantity.
        {"toppings", [](KitchenTicket &t) { t.lines[0].toppings = QStringLiteral("No onion"); },
         20 * 1.25 + 2 + 16 * 1.25 - 22 * 1.25},
    };
    for (const Case &c : cases) {
        KitchenTicket changed = base;
        c.change(changed);
        const int height = KitchenTicketView(changed, Qt::LeftToRight).render().height();
        EXPECT_NEAR(height - baseHeight, c.extra, 1.0) << c.name;
    }
}

// Draws one row on a page 280 pixels wide whose margins leave columns 20 to 259 for text. An empty
// label or value leaves only the other's ink, which lets the tests measure the two apart.
QImage pairRow(const QString &label, const QString &value, Qt::LayoutDirection direction)
{
    PrintDocument document(280, QMargins(20, 0, 20, 0), direction);
    const PrintTextStyle style{16, QFont::Medium, 1.3};
    document.addPairRow(label, value, style, style);
    return document.render();
}

TEST(PrintDocumentTest, PairRowsPutTheLabelAtTheStartAndTheValueAtTheEnd)
{
    const QString label = QStringLiteral("Total");
    const QString value = QStringLiteral("$9.99");
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        const auto labelInk = inkColumns(pairRow(label, QString(), direction), 0, 100);
        const auto valueInk = inkColumns(pairRow(QString(), value, direction), 0, 100);
        ASSERT_TRUE(labelInk && valueInk);
        // The direction decides which edges count: left to right, the label's first column and the
        // value's last; right to left, the label's last column (near 259) and the value's first
        // (near 20).
        const auto [startInk, endInk] = rtl ? std::pair{labelInk->second, valueInk->first}
                                            : std::pair{labelInk->first, valueInk->second};
        // Within a few pixels of the margins (glyph side bearings).
        EXPECT_NEAR(startInk, rtl ? 259 : 20, 3) << (rtl ? "RTL" : "LTR");
        EXPECT_NEAR(endInk, rtl ? 20 : 259, 3) << (rtl ? "RTL" : "LTR");
    }
}

// Finds the value's place in a row without a label, then inspects the same columns in a row with
// both. This relies on the label never moving the value.
TEST(PrintDocumentTest, LongLabelsAreCutAndLongValuesShrinkToTheRow)
{
    const QString longLabel = QStringLiteral("Discount (Weekend family offer for members of the loyalty club)");
    const QString value = QStringLiteral("$9.99");
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        const auto valueInk = inkColumns(pairRow(QString(), value, direction), 0, 100);
        const QImage both = pairRow(longLabel, value, direction);
        ASSERT_TRUE(valueInk);
        // Nothing in the spacing next to the value: the label stops at least 6 pixels before it.
        const int gapFrom = rtl ? valueInk->second + 1 : valueInk->first - 6;
        const auto gapInk = inkColumns(both.copy(gapFrom, 0, 6, both.height()), 0, both.height());
        EXPECT_FALSE(gapInk.has_value()) << (rtl ? "RTL" : "LTR");
        const auto allInk = inkColumns(both, 0, both.height());
        ASSERT_TRUE(allInk);
        EXPECT_GE(allInk->first, 18);
        EXPECT_LE(allInk->second, 261);

        const QString longValue = QStringLiteral("$123456789012345678901234567890123456789.00");
        const auto shrunk = inkColumns(pairRow(QStringLiteral("Total"), longValue, direction), 0, 100);
        ASSERT_TRUE(shrunk);
        EXPECT_GE(shrunk->first, 18) << (rtl ? "RTL" : "LTR");
        EXPECT_LE(shrunk->second, 261) << (rtl ? "RTL" : "LTR");
        // A value cut short or shrunk too far would also lie inside the margins, so it must span
        // over 200 of the 240 columns.
        EXPECT_GT(shrunk->second - shrunk->first, 200) << "the value fills the row";
    }
}

// Inspects the chosen glyphs without drawing, since unshaped letters or a fallback font would
// still leave ink on an image. Glyph 0 stands for a character the font lacks.
TEST(PrintDocumentTest, ArabicIsShapedInTheAppFont)
{
    // The same letter twice takes its initial and its final form when shaped.
    QTextLayout layout(QStringLiteral("بب"), PrintDocument::font({18, QFont::Bold, 1.3}));
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].rawFont().familyName(), QStringLiteral("Readex Pro"));
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    ASSERT_EQ(glyphs.size(), 2);
    EXPECT_NE(glyphs[0], 0u);
    EXPECT_NE(glyphs[1], 0u);
    EXPECT_NE(glyphs[0], glyphs[1]);
}

// Leaves sample images in a fixed directory for people to look at; a new run overwrites them. Only
// the widths and the saving are checked.
TEST(PrintRenderingTest, WritesEnglishAndArabicSamples)
{
    const QDir out(QStringLiteral(VANTRO_PRINT_ARTIFACT_DIR));
    ASSERT_TRUE(QDir().mkpath(out.path()));
    for (const bool arabic : {false, true}) {
        ScopedPrintLanguage language(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        const Qt::LayoutDirection direction = arabic ? Qt::RightToLeft : Qt::LeftToRight;
        const QString suffix = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        const QImage receipt = OrderReceiptView(sampleReceipt(4, arabic), direction).render();
        const QImage ticket = KitchenTicketView(sampleTicket(4, arabic), direction).render();
        EXPECT_EQ(receipt.width(), 280);
        EXPECT_EQ(ticket.width(), 280);
        EXPECT_TRUE(receipt.save(out.filePath(QString(u"receipt-" + suffix + u".png"))));
        EXPECT_TRUE(ticket.save(out.filePath(QString(u"ticket-" + suffix + u".png"))));
    }
}

TEST(ReceiptPdfPageTest, OnePage72MillimetresWideWithTheImageBetweenTheMargins)
{
    TestTempDir dir;
    // Two heights show that the page grows with the image: 280 pixels give 62 + 4 = 66 mm, 1000
    // give about 225.4 mm.
    for (const int imageHeight : {280, 1000}) {
        // A frame around the image shows where it lands on the page.
        QImage image(280, imageHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            // Four pixels become about 0.9 mm on the page, or 9 pixels in the raster below, so the
            // frame survives scaling.
            painter.drawRect(0, 0, 280, 4);
            painter.drawRect(0, imageHeight - 4, 280, 4);
            painter.drawRect(0, 0, 4, imageHeight);
            painter.drawRect(276, 0, 4, imageHeight);
        }
        const ReceiptPdfPage page(image);
        const double heightMm = imageHeight * 62.0 / 280 + 4;
        EXPECT_DOUBLE_EQ(page.pageHeightMm(), heightMm);

        const QString pdfPath = dir.filePath(QString(u"page-" + QString::number(imageHeight) + u".pdf"));
        {
            // Leaving this block closes the file, so its buffered bytes are on disk before the
            // tools read it.
            QFile file(pdfPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(page.toPdf(QStringLiteral("Invoice 1")));
        }
        const QString info = runTool(QStringLiteral("pdfinfo"), {pdfPath});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        const double pointsPerMm = 72 / 25.4;
        EXPECT_NEAR(size.captured(1).toDouble(), 72 * pointsPerMm, 0.5);
        EXPECT_NEAR(size.captured(2).toDouble(), heightMm * pointsPerMm, 1.0);

        // At 254 dots per inch one millimetre is ten pixels: the frame lies 5 mm inside each side and
        // 2 mm inside the top and the bottom.
        const QString raster = dir.filePath(QString(u"page-" + QString::number(imageHeight)));
        // With -singlefile the output name gets .png but no page number. A failed run shows up as
        // a null image below.
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), pdfPath, raster});
        const QImage rendered(QString(raster + u".png"));
        ASSERT_FALSE(rendered.isNull());
        const auto across = inkColumns(rendered, 0, rendered.height());
        const auto down = inkRows(rendered);
        ASSERT_TRUE(across && down);
        // The raster is 720 pixels wide, so 5 mm on each side leave columns 50 to 669; 2 mm at top
        // and bottom leave rows 20 to height - 21.
        EXPECT_NEAR(across->first, 50, 2);
        EXPECT_NEAR(across->second, 669, 2);
        EXPECT_NEAR(down->first, 20, 2);
        EXPECT_NEAR(down->second, rendered.height() - 21, 2);
    }
}

} // namespace
