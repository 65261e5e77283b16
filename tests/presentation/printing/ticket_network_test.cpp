/*
 * Sends kitchen tickets over TCP and checks both what arrives and how failures are reported. In
 * the good case a ticket goes through OrderReceiptPrinter to an emulator process, and the decoded
 * picture is compared pixel by pixel with one built here by expectedPrint. In the bad cases the
 * peer is absent, cannot be addressed or stalls, and the tests expect false plus a log line with
 * the reason. The language guard has to outlive both the print and the comparison render, or their
 * texts could differ.
 */
#include "printer_sim_process.h"
#include "printing_fixtures.h"

#include "presentation/order/printing/installed_printer_service.h"
#include "presentation/order/printing/kitchen_ticket_view.h"
#include "presentation/order/printing/order_receipt_printer.h"
#include "presentation/order/printing/print_capture.h"
#include "presentation/order/printing/receipt_pdf_page.h"
#include "presentation/order/printing/thermal_raster.h"
#include "support/await.h"
#include "support/http_fixture_server.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace printing_test;
using namespace std::chrono_literals;

// Receipts are not what these tests are about; the service only has to exist.
class NoInstalledPrinters : public InstalledPrinterService
{
public:
    QList<InstalledPrinter> installedPrinters() override { return {}; }
    bool printPage(const InstalledPrinter &, const QString &, const ReceiptPdfPage &) override { return false; }
};

// What the thermal printer should print for the ticket: the rendered image, through PNG, scaled to
// the printer's dots and thresholded.
QImage expectedPrint(const KitchenTicket &ticket, Qt::LayoutDirection direction, int paperWidth)
{
    const QByteArray png = PrintCapture::toPng(KitchenTicketView(ticket, direction).render());
    // A paper width of 0 becomes the 80 mm dot width here, so the case with 0 can be compared in
    // the same way as the others.
    const std::optional<PrintCapture::Rgba> rgba = PrintCapture::scaledRgba(png, ThermalRaster::dotWidth(paperWidth));
    // A null image tells the caller that no scaled pixels were obtained; the test asserts on it.
    if (!rgba)
        return {};
    return thresholdRgba(rgba->pixels(), rgba->width, rgba->height);
}

// Both pictures must have the same size, as the loops run over the first one's; the emulator test
// asserts that beforehand. Dots are compared as dark or light at 128, so a difference in shade
// alone does not count.
qsizetype differingPixels(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage right = b.convertToFormat(QImage::Format_Grayscale8);
    qsizetype count = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x)
            count += (left.constScanLine(y)[x] < 128) != (right.constScanLine(y)[x] < 128);
    }
    return count;
}

// A loopback port that takes nothing: listening with a full accept queue (connections hang), or
// accepting into a tiny receive buffer that nobody reads (writes stall).
class StalledPeer
{
public:
    // With acceptQueueFull a new connection hangs; with neverReads the system completes it from
    // the backlog although accept is never called, and the sender stalls later.
    enum class Kind { acceptQueueFull, neverReads };

    explicit StalledPeer(Kind kind)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (kind == Kind::neverReads) {
            // The size has to be set before listen, so that incoming connections take it over.
            const int size = 4096;
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Port 0 in the zeroed address lets the system pick one; getsockname afterwards reads back
        // which.
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_fd, kind == Kind::acceptQueueFull ? 0 : 4) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            // ASSERT macros cannot be used in a constructor, so the failure is recorded and port()
            // stays 0.
            ADD_FAILURE() << "could not listen on loopback";
            return;
        }
        m_port = ntohs(address.sin_port);
        if (kind == Kind::acceptQueueFull) {
            // One connection the listener never accepts fills its queue.
            m_filler.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(m_port));
            if (!m_filler.waitForConnected(5000))
                ADD_FAILURE() << "could not fill the accept queue";
        }
    }
    ~StalledPeer() { ::close(m_fd); }

    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
    // A member, so the connection that occupies the queue stays open as long as the peer lives.
    QTcpSocket m_filler;
};

class TicketNetworkTest : public ::testing::Test
{
protected:
    NoInstalledPrinters service;
};

TEST_F(TicketNetworkTest, EmulatorDecodesTheSameTicketThatWasRendered)
{
    struct Case
    {
        const char *language;
        int paperWidth;
        int copies;
    };
    const Case cases[] = {{"en", 80, 2}, {"ar", 58, 1}, {"en", 0, 1}};
    PrinterSimProcess emulator;
    ASSERT_EQ(emulator.ports().size(), 1);
    const int port = emulator.ports()[0];
    OrderReceiptPrinter printer(service);
    // The emulator's tickets add up over the cases: the totals are 2, 3 and 4, and the last
    // c.copies entries belong to the current case.
    int received = 0;
    for (const Case &c : cases) {
        const bool arabic = QString::fromLatin1(c.language) == u"ar";
        ScopedPrintLanguage language(QString::fromLatin1(c.language));
        const Qt::LayoutDirection direction = arabic ? Qt::RightToLeft : Qt::LeftToRight;
        // 20 lines make the raster taller than one 256-row band.
        const KitchenTicket ticket = sampleTicket(20, arabic);
        PrintingLogCapture log;
        // The address is passed with a blank on each side; printing has to work all the same.
        EXPECT_TRUE(test::await(printer.printCategoryTicket(direction, c.copies, QStringLiteral(" 127.0.0.1 "),
                                                            c.paperWidth, port, ticket)))
            << log.lines().join(u'\n').toStdString();

        const QImage expected = expectedPrint(ticket, direction, c.paperWidth);
        ASSERT_FALSE(expected.isNull());
        // Confirms that the picture spans more than one band, so the joining of bands is covered
        // too.
        ASSERT_GT(expected.height(), 256);
        received += c.copies;
        const QList<QImage> tickets = emulator.waitForTickets(port, received);
        ASSERT_EQ(tickets.size(), received) << c.language << ' ' << c.paperWidth;
        for (qsizetype i = received - c.copies; i < received; ++i) {
            ASSERT_EQ(tickets[i].size(), expected.size()) << c.language << ' ' << c.paperWidth;
            EXPECT_EQ(differingPixels(tickets[i], expected), 0) << c.language << ' ' << c.paperWidth;
        }
    }
}

// The ticket skips the PNG round trip on its way to the printer; the bytes must be the ones the
// round trip gives.
TEST(TicketRasterTest, DirectRasterEqualsThePngRoundTrip)
{
    for (const bool arabic : {false, true}) {
        ScopedPrintLanguage language(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        const QImage image =
            KitchenTicketView(sampleTicket(12, arabic), arabic ? Qt::RightToLeft : Qt::LeftToRight).render();
        for (const int paperWidth : {58, 80}) {
            // One call takes the rendered image, the other PNG bytes; both must yield identical
            // commands.
            const QByteArray direct = PrintCapture::rasterCommands(image, paperWidth);
            ASSERT_FALSE(direct.isEmpty());
            EXPECT_EQ(direct, PrintCapture::rasterCommands(PrintCapture::toPng(image), paperWidth))
                << (arabic ? "ar " : "en ") << paperWidth;
        }
    }
    EXPECT_TRUE(PrintCapture::rasterCommands(QImage(), 80).isEmpty());
}

TEST_F(TicketNetworkTest, FailuresAnswerFalseAndSayWhyInTheDebugLog)
{
    const int refused = test::HttpFixtureServer::closedPort();
    struct Case
    {
        const char *name;
        QString host;
        int port;
        QString logged;
    };
    // Each text is only the start of the log line: the host appears exactly as given, blanks
    // included, and the reason after the last colon is left open.
    const QList<Case> cases{
        {"no address", QString(), 9100, QStringLiteral("Kitchen print failed for :9100: ")},
        {"blank address", QStringLiteral("   "), 9100, QStringLiteral("Kitchen print failed for    :9100: ")},
        {"port 0", QStringLiteral("127.0.0.1"), 0, QStringLiteral("Kitchen print failed for 127.0.0.1:0: ")},
        {"negative port", QStringLiteral("127.0.0.1"), -5, QStringLiteral("Kitchen print failed for 127.0.0.1:-5: ")},
        {"nothing listening", QStringLiteral("127.0.0.1"), refused,
         QString(u"Kitchen print failed for 127.0.0.1:" + QString::number(refused) + u": ")},
        {"unknown host", QStringLiteral("printer.invalid"), 9100,
         QStringLiteral("Kitchen print failed for printer.invalid:9100: ")},
    };
    OrderReceiptPrinter printer(service, {1s, 2s});
    for (const Case &c : cases) {
        PrintingLogCapture log;
        EXPECT_FALSE(test::await(printer.printCategoryTicket(Qt::LeftToRight, 1, c.host, 80, c.port, sampleTicket(1)))) << c.name;
        // One failure gives exactly one line; the check also guards the access by index that
        // follows.
        ASSERT_EQ(log.lines().size(), 1) << c.name;
        EXPECT_TRUE(log.lines()[0].startsWith(c.logged)) << c.name << ": " << log.lines()[0].toStdString();
    }
}

TEST_F(TicketNetworkTest, AnUnresponsivePrinterFailsWithinTheTimeouts)
{
    // The operating system alone would retry a connection for minutes; the order screen cannot wait that long.
    OrderReceiptPrinter printer(service, {300ms, 500ms});
    {
        // The printer's two limits apply to connecting, 300 ms, and to handing over the job, 500
        // ms; this block reaches the first.
        StalledPeer peer(StalledPeer::Kind::acceptQueueFull);
        PrintingLogCapture log;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(test::await(printer.printCategoryTicket(Qt::LeftToRight, 1, QStringLiteral("127.0.0.1"), 80,
                                                             peer.port(), sampleTicket(2)),
                                 20s));
        // Leaves room for a slow machine, yet is short enough to show that the printer's own limit
        // ended the attempt.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(log.contains(QStringLiteral("no connection within 300 ms"))) << log.lines().join(u'\n').toStdString();
    }
    {
        // Several megabytes cannot fit into the buffers of a peer that never reads.
        StalledPeer peer(StalledPeer::Kind::neverReads);
        PrintingLogCapture log;
        // At 80 mm a row is 632 / 8 = 79 bytes, so 200 copies of a ticket 300 rows high would come
        // to about 4.7 MB.
        EXPECT_FALSE(test::await(printer.printCategoryTicket(Qt::LeftToRight, 200, QStringLiteral("127.0.0.1"), 80,
                                                             peer.port(), sampleTicket(6)),
                                 20s));
        EXPECT_TRUE(log.contains(QStringLiteral("did not take the job within 500 ms")))
            << log.lines().join(u'\n').toStdString();
    }
}

} // namespace
