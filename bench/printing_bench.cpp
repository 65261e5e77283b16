// Time to draw a receipt and turn it into a PDF page, and to turn a kitchen ticket into the bytes a
// thermal printer is sent. Goals: a 30-line receipt under 30 ms, a 20-line ticket under 15 ms.
// CPU time (of the whole process: Qt scales large images on worker threads) is the figure to read on
// a shared machine; wall time there also counts waiting for a core.
#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "presentation/order/printing/kitchen_ticket_view.h"
#include "presentation/order/printing/order_receipt_view.h"
#include "presentation/order/printing/print_capture.h"
#include "presentation/order/printing/qt_installed_printer_service.h"
#include "presentation/order/printing/receipt_pdf_page.h"
#include "presentation/order/printing/thermal_raster.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QDateTime sampleTime()
{
    return QDateTime(QDate(2024, 5, 7), QTime(13, 45));
}

OrderReceipt receipt(int lines)
{
    OrderReceipt r;
    r.branchName = QStringLiteral("Downtown");
    r.cashier = QStringLiteral("Sarah");
    r.orderNumber = QStringLiteral("42");
    r.payment = QStringLiteral("Cash");
    r.printedAt = sampleTime();
    for (int i = 0; i < lines; ++i) {
        const int quantity = 1 + i % 3;
        const double price = 3.5 + i;
        r.lines.append({QString(u"Chicken shawarma - Large " + QString::number(i + 1)), quantity, price,
                        quantity * price,
                        i % 2 == 0 ? std::optional<QString>(QStringLiteral("Garlic · Cheese ×2")) : std::nullopt});
        r.subtotal += quantity * price;
    }
    r.discount = r.subtotal * 0.1;
    r.discountLabel = QStringLiteral("10%");
    r.taxPercent = QStringLiteral("16");
    r.tax = (r.subtotal - r.discount) * 0.16;
    r.total = r.subtotal - r.discount + r.tax;
    r.qrCode = QStringLiteral("AQ1WYW50cm8gUE9TIERlbW8CDzMxMDEyMjM5MzUwMDAwMwMUMjAyNC0wNS0wN1QxMzo0NTowMFo=");
    r.simulated = true;
    return r;
}

KitchenTicket ticket(int lines)
{
    KitchenTicket t;
    t.orderNumber = QStringLiteral("42");
    t.channelName = QStringLiteral("Dine in");
    t.printedAt = sampleTime();
    for (int i = 0; i < lines; ++i) {
        t.lines.append({QString(u"Double beef burger " + QString::number(i + 1)), 1 + i % 4,
                        i % 2 ? std::optional<QString>(QStringLiteral("No onion · Pickles ×2")) : std::nullopt});
    }
    t.categoryNames = {QStringLiteral("Grill"), QStringLiteral("Bar")};
    return t;
}

void BM_ReceiptToImage(benchmark::State &state)
{
    const OrderReceipt r = receipt(static_cast<int>(state.range(0)));
    int height = 0;
    for (auto _ : state) {
        const QImage image = OrderReceiptView(r, Qt::LeftToRight).render();
        height = image.height();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["height_px"] = height;
}
BENCHMARK(BM_ReceiptToImage)->Arg(30)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// What printing a receipt costs before the operating system takes over: the drawing, then the
// same print engine and settings as a print on a CUPS printer, writing its PDF to a file instead.
// The printer object is made once: making one asks the CUPS server for its printers, which is the
// operating system's time, not ours.
void BM_ReceiptToPrintPdf(benchmark::State &state)
{
    const OrderReceipt r = receipt(static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.pdf"));
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(path);
    device.setDocName(QStringLiteral("Invoice 42"));
    for (auto _ : state) {
        if (!QtInstalledPrinterService::paintPage(device, ReceiptPdfPage(OrderReceiptView(r, Qt::LeftToRight).render())))
            state.SkipWithError("the print engine refused the page");
    }
    state.counters["pdf_bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_ReceiptToPrintPdf)->Arg(30)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The same page through QPdfWriter, which can only write colour.
void BM_ReceiptToPdfWriter(benchmark::State &state)
{
    const OrderReceipt r = receipt(static_cast<int>(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = ReceiptPdfPage(OrderReceiptView(r, Qt::LeftToRight).render()).toPdf(QStringLiteral("Invoice 42"));
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReceiptToPdfWriter)->Arg(30)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Draw, PNG, scale to 80 mm paper, raster commands and the one-copy job.
void BM_TicketToRaster(benchmark::State &state)
{
    const KitchenTicket t = ticket(static_cast<int>(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        // As the till prints it: the drawn ticket straight to raster bytes.
        const QByteArray job =
            ThermalRaster::job(1, PrintCapture::rasterCommands(KitchenTicketView(t, Qt::LeftToRight).render(), 80));
        bytes = job.size();
        benchmark::DoNotOptimize(job.constData());
    }
    state.counters["job_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TicketToRaster)->Arg(20)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The earlier path through a PNG, for comparison.
void BM_TicketToRasterThroughPng(benchmark::State &state)
{
    const KitchenTicket t = ticket(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const QByteArray png = PrintCapture::toPng(KitchenTicketView(t, Qt::LeftToRight).render());
        benchmark::DoNotOptimize(ThermalRaster::job(1, PrintCapture::rasterCommands(png, 80)).constData());
    }
}
BENCHMARK(BM_TicketToRasterThroughPng)->Arg(20)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The stages of the ticket path one by one.
void BM_TicketStages(benchmark::State &state)
{
    const KitchenTicket t = ticket(20);
    const QImage image = KitchenTicketView(t, Qt::LeftToRight).render();
    const QByteArray png = PrintCapture::toPng(image);
    const int stage = static_cast<int>(state.range(0));
    for (auto _ : state) {
        switch (stage) {
        case 0:
            benchmark::DoNotOptimize(KitchenTicketView(t, Qt::LeftToRight).render().constBits());
            break;
        case 1:
            benchmark::DoNotOptimize(PrintCapture::toPng(image).constData());
            break;
        default:
            benchmark::DoNotOptimize(PrintCapture::scaledRgba(png, ThermalRaster::dotWidth(80))->pixels().data());
            break;
        }
    }
    state.SetLabel(stage == 0 ? "render" : stage == 1 ? "png" : "decode+scale+rgba");
}
BENCHMARK(BM_TicketStages)->DenseRange(0, 2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The pure byte builder alone, on the ticket's pixels.
void BM_TicketRasterBytesOnly(benchmark::State &state)
{
    const QByteArray png = PrintCapture::toPng(KitchenTicketView(ticket(20), Qt::LeftToRight).render());
    const std::optional<PrintCapture::Rgba> rgba = PrintCapture::scaledRgba(png, ThermalRaster::dotWidth(80));
    for (auto _ : state) {
        const QByteArray commands = ThermalRaster::imageCommands(rgba->height, rgba->pixels(), rgba->width);
        benchmark::DoNotOptimize(commands.constData());
    }
    state.counters["rows"] = rgba->height;
}
BENCHMARK(BM_TicketRasterBytesOnly)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the print engine needs it
    AppLanguage::sync(QStringLiteral("en"));
    S::load(QLocale(QLocale::English));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
