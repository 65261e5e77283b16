/*
 * Runs the printing of a placed order against a settings database in a temporary folder, an HTTP
 * fixture backend and a simulated kitchen printer process. The fixture assembles one order, and
 * each test registers a printers answer before it awaits the print. The path under test takes a
 * daily number, prints the receipt, fetches the printer list and then sends the kitchen tickets.
 * One fixed time serves both the code under test and the expected images, so whole pictures can be
 * compared for equality.
 */
#include "printer_sim_process.h"
#include "printing_fixtures.h"

#include "core/session/auth_session_holder.h"
#include "data/core/database/app_database.h"
#include "data/datasources/api_printers_remote_data_source.h"
#include "data/datasources/sqlite_settings_local_data_source.h"
#include "data/repositories/local_settings_repository_impl.h"
#include "data/repositories/printers_repository_impl.h"
#include "presentation/order/printing/category_kitchen_tickets.h"
#include "presentation/order/printing/installed_printer_service.h"
#include "presentation/order/printing/kitchen_ticket_view.h"
#include "presentation/order/printing/order_receipt_printer.h"
#include "presentation/order/printing/order_receipt_view.h"
#include "presentation/order/printing/placed_order_printer.h"
#include "presentation/order/printing/print_capture.h"
#include "presentation/order/printing/receipt_pdf_page.h"
#include "presentation/order/printing/thermal_raster.h"
#include "support/api_test_env.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace printing_test;
using namespace std::chrono_literals;
using test::HttpFixtureServer;

// The operating system's print service is the one seam here: it keeps what it was asked to print.
class RecordingPrintService : public InstalledPrinterService
{
public:
    struct Job
    {
        QString printer;
        QString name;
        QImage image;
    };

    // The printer flagged true stands second on purpose: a receipt that reaches Counter shows that
    // the flag decides, not the position in the list.
    QList<InstalledPrinter> installedPrinters() override { return {{QStringLiteral("Office"), false}, {QStringLiteral("Counter"), true}}; }
    bool printPage(const InstalledPrinter &printer, const QString &jobName, const ReceiptPdfPage &page) override
    {
        // The job is stored before the callback and the result, so a refused or interrupted print
        // still counts as an attempt.
        jobs.append({printer.name, jobName, page.image()});
        if (whilePrinting)
            whilePrinting();
        return accept;
    }

    // Set to false, this makes the service report a failed print while it keeps recording.
    bool accept = true;
    // Runs in the middle of a print, which lets a test change the world between the receipt and
    // the kitchen tickets.
    std::function<void()> whilePrinting;
    QList<Job> jobs;
};

// Rebuilds what a kitchen printer should have received: the ticket is rendered, passed through
// PNG, scaled to the dot width of the paper and thresholded. A failed scaling gives a null image,
// which then differs from a real ticket.
QImage expectedTicketPrint(const KitchenTicket &ticket, int paperWidth)
{
    const QByteArray png = PrintCapture::toPng(KitchenTicketView(ticket, Qt::LeftToRight).render());
    const auto rgba = PrintCapture::scaledRgba(png, ThermalRaster::dotWidth(paperWidth));
    return rgba ? thresholdRgba(rgba->pixels(), rgba->width, rgba->height) : QImage();
}

// Writes the backend's answer by hand, so texts are not escaped and each printer must have a port,
// because it is dereferenced unchecked. Commas go in front of all items but the first: category
// ids 1 and 2 become "1,2".
QByteArray printersJson(const QList<PrinterEntity> &printers)
{
    QByteArray items;
    for (const PrinterEntity &p : printers) {
        QByteArray ids;
        for (const int id : p.categoryIds)
            ids += (ids.isEmpty() ? "" : ",") + QByteArray::number(id);
        items += (items.isEmpty() ? "" : ",") + QByteArray(R"({"ipAddress":")") + p.ipAddress.toUtf8() + R"(","port":)"
                 + QByteArray::number(*p.port) + R"(,"paperWidth":)" + QByteArray::number(p.paperWidth)
                 + R"(,"copies":)" + QByteArray::number(p.copies) + R"(,"categoryIds":[)" + ids + "]}";
    }
    return test::ApiTestEnv::envelope(R"({"printers":[)" + items + "]}");
}

class PlacedOrderPrinterTest : public ::testing::Test
{
protected:
    PlacedOrderPrinterTest()
    {
        // Fatal gtest assertions cannot be used in a constructor, so the port count guards the
        // indexing here. With any other count both printers stay default-constructed.
        const QList<int> ports = kitchen.ports();
        if (ports.size() == 2) {
            // The two printers differ in paper width, copies and category, so a ticket sent to the
            // wrong one shows up in its count or its image.
            grill = {QStringLiteral("127.0.0.1"), ports[0], 80, 1, {1}};
            bar = {QStringLiteral("127.0.0.1"), ports[1], 58, 2, {2}};
        }
        const CartLineEntity burger = cartLine({.productId = 1, .nameEn = QStringLiteral("Burger"), .categoryId = 1,
                                                .quantity = 2, .unitPrice = 4.5, .taxRate = 16});
        const CartLineEntity cola = cartLine({.productId = 2, .nameEn = QStringLiteral("Cola"), .categoryId = 2,
                                              .unitPrice = 1.5, .taxRate = 16});
        const CartLineEntity fries = cartLine({.productId = 3, .nameEn = QStringLiteral("Fries"), .categoryId = 1,
                                               .unitPrice = 2, .taxRate = 16});
        // Burger and fries share category 1 and cola is alone in category 2, so three lines make
        // two kitchen tickets.
        job.cartLines = {burger, cola, fries};
        job.categories = {{1, std::nullopt, QStringLiteral("مشاوي"), QStringLiteral("Grill"), 0},
                          {2, std::nullopt, QStringLiteral("مشروبات"), QStringLiteral("Drinks"), 1}};
        job.receipt = OrderReceipt::fromCart(QStringLiteral("Downtown"), QStringLiteral("Sarah"), {}, QStringLiteral("en"),
                                             job.cartLines, TaxPricingMode::exclusive, QStringLiteral("Cash"));
        job.placedOrder.id = QStringLiteral("ord-1");
        // The last value marks the invoice as simulated, which the expected receipt has to repeat.
        job.placedOrder.eInvoice = EInvoiceEntity{QStringLiteral("QR-CONTENT-1"), QStringLiteral("submitted"), true};
        job.languageCode = QStringLiteral("en");
        job.channelName = QStringLiteral("Dine in");
    }

    // The receipt image the order should have printed with, to compare with what the service got.
    QImage expectedReceipt(const QString &number, const std::optional<QString> &qr, bool simulated) const
    {
        // Starts from the same receipt as the job and fills in only what printing adds: the
        // number, the time, the QR content and the simulated mark.
        return OrderReceiptView(job.receipt.copyWith(simulated, number, fixedTime(), qr), Qt::LeftToRight).render();
    }

    // Members are built in this order and destroyed in reverse. Several hold on to earlier ones,
    // such as the settings chain from folder to repository, so moving a line can leave an object
    // using one that does not exist yet.
    ScopedPrintLanguage language{QStringLiteral("en")};
    TestTempDir dir;
    AppDatabase database{dir.path()};
    SqliteSettingsLocalDataSource settingsSource{database};
    LocalSettingsRepositoryImpl settings{settingsSource, [] { return fixedTime(); }};
    test::ApiTestEnv env;
    PrintersRepositoryImpl printers{std::make_shared<ApiPrintersRemoteDataSource>(env.provider->printersApi())};
    AuthSessionHolder session;
    RecordingPrintService service;
    OrderReceiptPrinter printer{service, {1s, 3s}};
    PlacedOrderPrinter placed{settings, printers, session, printer, [] { return fixedTime(); }};
    PrinterSimProcess kitchen{2};
    PrinterEntity grill;
    PrinterEntity bar;
    PlacedOrderPrintJob job;
};

TEST_F(PlacedOrderPrinterTest, PrintsTheReceiptAndEveryKitchenTicketWithTheDailyNumber)
{
    ASSERT_EQ(kitchen.ports().size(), 2);
    env.backend.on("GET", "/api/v1/printers", HttpFixtureServer::Response::json(200, printersJson({grill, bar})));

    // Created before the print starts, so that its log lines are captured.
    PrintingLogCapture log;
    EXPECT_TRUE(test::await(placed.print(job))) << log.lines().join(u'\n').toStdString();
    // The length is that of the QR content: "QR-CONTENT-1" has 12 characters.
    EXPECT_TRUE(log.contains(QStringLiteral("Invoice QR status=submitted length=12 onReceipt=true")));

    ASSERT_EQ(service.jobs.size(), 1);
    EXPECT_EQ(service.jobs[0].printer, QStringLiteral("Counter"));
    // The database is new for each test, so the first order gets number 1.
    EXPECT_EQ(service.jobs[0].name, QStringLiteral("Invoice 1"));
    EXPECT_EQ(service.jobs[0].image, expectedReceipt(QStringLiteral("1"), QStringLiteral("QR-CONTENT-1"), true));

    // The list fetched from the backend is also left in the session, where a later print can fall
    // back on it.
    EXPECT_EQ(session.printers(), (QList<PrinterEntity>{grill, bar}));
    // Built from the same inputs as the print, including number 1. The comparisons below rely on
    // the order: the first ticket is for the grill, the second for the bar.
    const QList<CategoryKitchenJob> jobs = CategoryKitchenTickets::build(
        job.categories, QStringLiteral("en"), job.cartLines, job.channelName, QStringLiteral("1"), fixedTime(), {grill, bar});
    ASSERT_EQ(jobs.size(), 2);
    // Tickets arrive in another process, so they are waited for by port and expected count.
    const QList<QImage> grillTickets = kitchen.waitForTickets(grill.port.value(), 1);
    const QList<QImage> barTickets = kitchen.waitForTickets(bar.port.value(), 2);
    ASSERT_EQ(grillTickets.size(), 1);
    ASSERT_EQ(barTickets.size(), 2); // two copies
    // QImage equality also compares the pixel format, so the saved ticket is converted first.
    EXPECT_EQ(grillTickets[0].convertToFormat(QImage::Format_Grayscale8), expectedTicketPrint(jobs[0].ticket, 80));
    EXPECT_EQ(barTickets[1].convertToFormat(QImage::Format_Grayscale8), expectedTicketPrint(jobs[1].ticket, 58));

    // The next order of the day carries the next number.
    EXPECT_TRUE(test::await(placed.print(job)));
    ASSERT_EQ(service.jobs.size(), 2);
    EXPECT_EQ(service.jobs[1].name, QStringLiteral("Invoice 2"));
}

TEST_F(PlacedOrderPrinterTest, KeepsGoingAfterAFailureAndUsesTheSessionPrintersWhenTheBackendFails)
{
    ASSERT_EQ(kitchen.ports().size(), 2);
    // The failed request makes the print use the session's printers, which therefore have to be
    // set before it starts.
    env.backend.on("GET", "/api/v1/printers", HttpFixtureServer::Response::json(500, R"({"message":"down"})"));
    // Nothing listens on this port, so the connection fails.
    const PrinterEntity unplugged{QStringLiteral("127.0.0.1"), HttpFixtureServer::closedPort(), 80, 1, {1}};
    // It shares category 2 with the bar, so its failure must not cost the bar its tickets.
    const PrinterEntity unnamed{QString(), std::nullopt, 80, 0, {2}};
    session.setPrinters({unplugged, unnamed, bar});
    // The receipt fails too, which shows that kitchen printing does not depend on it. The overall
    // result is still false.
    service.accept = false;

    PrintingLogCapture log;
    EXPECT_FALSE(test::await(placed.print(job)));
    EXPECT_EQ(service.jobs.size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Receipt print failed: ")));
    EXPECT_TRUE(log.contains(QString(u"Kitchen print failed for 127.0.0.1:" + QString::number(*unplugged.port) + u": ")));
    // A printer without a port is addressed on 9100.
    EXPECT_TRUE(log.contains(QStringLiteral("Kitchen print failed for :9100: ")));
    // The last printer still gets its two copies, and the remembered list stays.
    EXPECT_EQ(kitchen.waitForTickets(bar.port.value(), 2).size(), 2);
    EXPECT_EQ(session.printers(), (QList<PrinterEntity>{unplugged, unnamed, bar}));
}

TEST_F(PlacedOrderPrinterTest, QrCodeOnlyForAPrintableInvoice)
{
    struct Case
    {
        const char *name;
        std::optional<EInvoiceEntity> eInvoice;
        QString logged;
        std::optional<QString> qr;
        bool simulated;
    };
    const Case cases[] = {
        {"pending", EInvoiceEntity{QStringLiteral("QR-CONTENT-1"), QStringLiteral("Pending "), true},
         QStringLiteral("Invoice QR status=Pending  length=12 onReceipt=false"), std::nullopt, true},
        {"queued offline without an invoice", std::nullopt, QStringLiteral("Invoice QR status= length=0 onReceipt=false"),
         std::nullopt, false},
        {"real invoice", EInvoiceEntity{QStringLiteral("QR-2"), QStringLiteral("reported"), false},
         QStringLiteral("Invoice QR status=reported length=4 onReceipt=true"), QStringLiteral("QR-2"), false},
    };
    // An empty printer list is no failure: the print succeeds with the receipt alone.
    env.backend.on("GET", "/api/v1/printers", HttpFixtureServer::Response::json(200, printersJson({})));
    int number = 0;
    for (const Case &c : cases) {
        job.placedOrder.eInvoice = c.eInvoice;
        // A fresh capture for each case keeps an earlier case's line from satisfying the check.
        PrintingLogCapture log;
        EXPECT_TRUE(test::await(placed.print(job))) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name << ": " << log.lines().join(u'\n').toStdString();
        // The cases share one database, so the daily number climbs from 1 to 3 along with the job
        // count. It has to be raised here, before the expected receipt uses it.
        ASSERT_EQ(service.jobs.size(), ++number);
        EXPECT_EQ(service.jobs.last().image, expectedReceipt(QString::number(number), c.qr, c.simulated)) << c.name;
    }
}

TEST_F(PlacedOrderPrinterTest, PrintsWithoutANumberWhenTheSettingsStoreFails)
{
    // A database folder below a plain file can never be created.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppDatabase broken(dir.filePath(QStringLiteral("blocker/db")));
    SqliteSettingsLocalDataSource brokenSource(broken);
    LocalSettingsRepositoryImpl brokenSettings(brokenSource, [] { return fixedTime(); });
    // Only the settings differ from the fixture's printer, so the missing number is the single
    // change under test.
    PlacedOrderPrinter withoutNumbers(brokenSettings, printers, session, printer, [] { return fixedTime(); });
    env.backend.on("GET", "/api/v1/printers", HttpFixtureServer::Response::json(200, printersJson({grill})));

    // A number that cannot be read does not count as a failed print.
    EXPECT_TRUE(test::await(withoutNumbers.print(job)));
    ASSERT_EQ(service.jobs.size(), 1);
    EXPECT_EQ(service.jobs[0].name, QStringLiteral("Invoice"));
    EXPECT_EQ(service.jobs[0].image, expectedReceipt(QString(), QStringLiteral("QR-CONTENT-1"), true));
    // The expected ticket gets an empty number, as the receipt above does.
    const QList<CategoryKitchenJob> jobs = CategoryKitchenTickets::build(
        job.categories, QStringLiteral("en"), job.cartLines, job.channelName, QString(), fixedTime(), {grill});
    const QList<QImage> tickets = kitchen.waitForTickets(grill.port.value(), 1);
    ASSERT_EQ(tickets.size(), 1);
    EXPECT_EQ(tickets[0].convertToFormat(QImage::Format_Grayscale8), expectedTicketPrint(jobs[0].ticket, 80));
}

TEST_F(PlacedOrderPrinterTest, StopsWhenTheScreenGoesAway)
{
    ASSERT_EQ(kitchen.ports().size(), 2);
    env.backend.on("GET", "/api/v1/printers", HttpFixtureServer::Response::json(200, printersJson({grill, bar})));
    auto *screen = new QObject;
    job.screen = screen;
    // The screen dies while the receipt is being printed. The pointer is captured by reference and
    // cleared, so a second call would delete null, which does nothing.
    service.whilePrinting = [&screen] {
        delete screen;
        screen = nullptr;
    };

    EXPECT_FALSE(test::await(placed.print(job)));
    EXPECT_EQ(service.jobs.size(), 1);
    // The printer list is requested only after the receipt, so a print that stops there never
    // reaches the backend.
    EXPECT_TRUE(env.backend.requestsTo("/api/v1/printers").isEmpty());
    // A ticket that must not come cannot be waited for, so a stray one gets 300 ms to arrive
    // before both ports are checked.
    test::spin(300ms);
    EXPECT_TRUE(kitchen.savedTickets(grill.port.value()).isEmpty());
    EXPECT_TRUE(kitchen.savedTickets(bar.port.value()).isEmpty());
}

} // namespace
