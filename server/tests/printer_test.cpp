/*
 * Checks the ESC/POS decoder and the printer emulator against print jobs built by hand. raster()
 * turns a pixel rule into raster commands, job() adds reset, feed and cut, and expectPattern()
 * compares the resulting image with the same rule, so one formula is both input and expectation.
 * The first tests hand the bytes straight to the decoder. The later ones send them over TCP to
 * emulators, standing alone or run by a demo server, and wait for the ticket counts.
 */
#include "printer/escpos_decoder.h"
#include "printer/printer_emulator.h"
#include "support/test_server.h"

#include <QDir>
#include <QImage>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace vds;
using namespace vds::test;

namespace {

// ESC/POS raster commands as a printer driver writes them: bands of up to 256 rows, bit 7 leftmost.
QByteArray raster(int width, int height, const std::function<bool(int, int)> &black)
{
    QByteArray out;
    // Rows are packed into whole bytes, so a width of 20 takes 3 bytes and comes back as an image
    // 24 pixels wide.
    const int n = (width + 7) / 8;
    for (int top = 0; top < height; top += 256) {
        const int rows = std::min(256, height - top);
        // The length is given because the command ends in a zero byte, which a plain C string
        // would lose. Bytes per row and row count follow, low byte first: for a height of 300 the
        // bands write 0, 1 (256 rows) and then 44, 0.
        out += QByteArray("\x1d\x76\x30\x00", 4);
        out += static_cast<char>(n % 256);
        out += static_cast<char>(n / 256 % 256);
        out += static_cast<char>(rows % 256);
        out += static_cast<char>(rows / 256 % 256);
        for (int y = top; y < top + rows; ++y) {
            for (int byte = 0; byte < n; ++byte) {
                unsigned char bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = byte * 8 + bit;
                    if (x < width && black(x, y)) {
                        bits |= static_cast<unsigned char>(0x80 >> bit);
                    }
                }
                out += static_cast<char>(bits);
            }
        }
    }
    return out;
}

// Each copy is a complete job with its own reset, feed of three lines and cut. A count of zero or
// less still gives one copy.
QByteArray job(int copies, const QByteArray &commands)
{
    QByteArray out;
    for (int i = 0; i < std::max(1, copies); ++i) {
        out += QByteArray("\x1b\x40", 2) + commands + QByteArray("\x1b\x64\x03", 3) + QByteArray("\x1d\x56\x42\x00", 4);
    }
    return out;
}

// The diagonal restarts every 20 rows, so (3, 23) is black because 23 % 20 is 3. The rule on x + y
// makes a row or column shifted by one show up.
bool pattern(int x, int y) { return x == y % 20 || y == 0 || (x + y) % 7 == 0; }

// A failed assertion leaves only this helper, not the calling test. The loop covers the padding
// too: for a width of 20, columns 20 to 23 must be white.
void expectPattern(const QImage &image, int width, int height)
{
    ASSERT_EQ(image.width(), (width + 7) / 8 * 8);
    ASSERT_EQ(image.height(), height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool black = qGray(image.pixel(x, y)) < 128;
            ASSERT_EQ(black, x < width && pattern(x, y)) << "pixel " << x << "," << y;
        }
    }
}

}  // namespace

TEST(ServerPrinter, DecodesAKnownRasterAcrossBands)
{
    const auto result = EscPosDecoder::decode(job(1, raster(20, 300, pattern)));
    ASSERT_EQ(result.tickets.size(), 1u);
    EXPECT_EQ(result.cuts, 1);
    EXPECT_EQ(result.feedLines, 3);
    expectPattern(result.tickets[0], 20, 300);
}

TEST(ServerPrinter, ToleratesUnknownBytesTextAndTruncation)
{
    QByteArray bytes = QByteArray("\x1b\x74\x10", 3) + "Kitchen\n" + QByteArray("\x10\x04\x01", 3) + job(2, raster(16, 10, pattern));
    auto result = EscPosDecoder::decode(bytes);
    ASSERT_EQ(result.tickets.size(), 2u) << "one ticket per copy";
    expectPattern(result.tickets[1], 16, 10);
    EXPECT_GT(result.unknownBytes, 0);

    // A raster whose data stops short yields no image and no crash.
    const QByteArray cut = QByteArray("\x1b\x40", 2) + raster(16, 10, pattern).left(20);
    // The full raster is 8 header bytes and 20 data bytes, so the 20 bytes kept hold only 6 of its
    // 10 rows.
    EXPECT_TRUE(EscPosDecoder::decode(cut).tickets.empty());
    EXPECT_TRUE(EscPosDecoder::decode(QByteArray("\x1d\x76\x30", 3)).tickets.empty());
    // Raster without a cut at the end of the job still counts as a ticket.
    EXPECT_EQ(EscPosDecoder::decode(raster(8, 4, pattern)).tickets.size(), 1u);
}

TEST(ServerPrinter, EmulatorsOnSeveralPortsWriteOnePngPerTicket)
{
    QTemporaryDir dir;
    PrinterEmulator kitchen(dir.filePath(QStringLiteral("kitchen")));
    PrinterEmulator bar(dir.filePath(QStringLiteral("bar")));
    // Port 0 lets the system pick a free port, so port() is read only after listen().
    ASSERT_TRUE(kitchen.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(bar.listen(QHostAddress::LocalHost, 0));
    const auto sendJob = [](quint16 port, const QByteArray &bytes) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(bytes);
        ASSERT_TRUE(waitUntil([&] { return socket.bytesToWrite() == 0; }));
        socket.disconnectFromHost();
        waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    };
    sendJob(kitchen.port(), job(2, raster(632, 300, pattern)));
    sendJob(bar.port(), job(1, raster(20, 40, pattern)));
    // A closed sender socket does not prove that the job was turned into tickets, so the counts
    // are awaited before the folder is read.
    ASSERT_TRUE(waitUntil([&] { return kitchen.ticketCount() == 2 && bar.ticketCount() == 1; }));
    const QStringList files = QDir(dir.filePath(QStringLiteral("kitchen"))).entryList({QStringLiteral("*.png")});
    ASSERT_EQ(files.size(), 2);
    // Both copies carry the same picture, so either file will do.
    const QImage saved(QDir(dir.filePath(QStringLiteral("kitchen"))).filePath(files[0]));
    expectPattern(saved, 632, 300);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("bar"))).entryList({QStringLiteral("*.png")}).size(), 1);
}

TEST(ServerPrinter, DemoServerRunsTheListedPrinters)
{
    // Replaces the fixture's two printers, which have fixed ports, with one on a port the system
    // chooses.
    TestServer server([](ServerOptions &o) {
        o.runPrinters = true;
        o.printers = {{QStringLiteral("Kitchen"), QStringLiteral("127.0.0.1"), 0, {2}}};
    });
    ASSERT_EQ(server.server().printers().size(), 1u);
    const quint16 port = server.server().printers()[0]->port();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    socket.write(job(1, raster(64, 64, pattern)));
    waitUntil([&] { return socket.bytesToWrite() == 0; });
    socket.disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return server.server().printers()[0]->ticketCount() == 1; }));
    const Reply status = server.admin("GET", QStringLiteral("/admin/status"));
    EXPECT_EQ(status.data()["printers"][0]["tickets"], 1);
}
