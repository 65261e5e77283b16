/*
 * Prints receipts through a real CUPS queue and reads the resulting PDF back to check its page
 * count and size. Queue name and output folder come from environment variables or defaults, and
 * the first test needs both in place. Failures are judged by a false answer plus the exact log
 * text. The case with no printer at all starts this same executable again as a child with a
 * changed environment, where an otherwise disabled test does the checking.
 */
#include "printing_fixtures.h"

#include "presentation/order/printing/order_receipt_printer.h"
#include "presentation/order/printing/order_receipt_view.h"
#include "presentation/order/printing/qt_installed_printer_service.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace printing_test;

// Where the PDF queue made by scripts/cups_queue.sh writes its files.
QString pdfFolder()
{
    const QString configured = qEnvironmentVariable("VANTRO_CUPS_PDF_DIR");
    return configured.isEmpty() ? QStringLiteral("/var/spool/cups-pdf/vantro") : configured;
}

// The queue's name: the tests print to it by name and leave the machine's default printer alone.
QString queueName()
{
    const QString configured = qEnvironmentVariable("VANTRO_CUPS_QUEUE");
    return configured.isEmpty() ? QStringLiteral("VantroReceipts") : configured;
}

QString pdfinfo(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    // An empty answer stands for a missing tool, a timeout or a file that pdfinfo rejects, which
    // lets waitForPdf treat it as not ready yet.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The first PDF in the folder whose name starts with `prefix` that reads as a whole document.
QString waitForPdf(const QDir &folder, const QString &prefix, QString *info)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        const QStringList names = folder.entryList({QString(prefix + u"*.pdf")}, QDir::Files);
        if (!names.isEmpty()) {
            *info = pdfinfo(folder.filePath(names.first()));
            // The file can show up while it is still being written; pdfinfo then fails and the
            // next round tries again.
            if (!info->isEmpty())
                return folder.filePath(names.first());
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        QThread::msleep(200);
    }
    return {};
}

TEST(ReceiptCupsTest, PrintsTheReceiptAsOnePdfPageOnTheNamedQueue)
{
    QtInstalledPrinterService service;
    const QList<InstalledPrinter> installed = service.installedPrinters();
    ASSERT_TRUE(std::any_of(installed.cbegin(), installed.cend(),
                            [](const InstalledPrinter &printer) { return printer.name == queueName(); }))
        << "CUPS lists no queue " << queueName().toStdString()
        << ": run scripts/cups_queue.sh (it starts cupsd and adds the PDF queue) before this test";
    const QDir folder(pdfFolder());
    ASSERT_TRUE(folder.exists()) << folder.path().toStdString()
                                 << " does not exist: run scripts/cups_queue.sh or set VANTRO_CUPS_PDF_DIR";

    // Has to stay alive until the view is rendered again below, so that both renderings use
    // English texts.
    ScopedPrintLanguage language(QStringLiteral("en"));
    OrderReceipt receipt = sampleReceipt(3);
    // The time in milliseconds makes the number, and so the file name, differ from those of
    // earlier runs; a PDF left over from one of them does not match the prefix.
    receipt.orderNumber = QString::number(QDateTime::currentMSecsSinceEpoch());
    OrderReceiptPrinter printer(service, {}, queueName());
    PrintingLogCapture log;
    ASSERT_TRUE(test::await(printer.printReceipt(Qt::LeftToRight, receipt))) << log.lines().join(u'\n').toStdString();

    // The job name "Invoice <number>" becomes the file name.
    QString info;
    const QString pdf = waitForPdf(folder, QString(u"Invoice_" + receipt.orderNumber), &info);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF of the receipt appeared in " << folder.path().toStdString()
                                << "; is " << queueName().toStdString() << " the queue of scripts/cups_queue.sh?";
    // The output of pdfinfo is already in info, so the file can go before the checks that may end
    // the test early.
    QFile::remove(pdf);

    // The line break in the pattern keeps a count such as 10 or 12 from passing as 1.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    const QImage image = OrderReceiptView(receipt, Qt::LeftToRight).render();
    const double pointsPerMm = 72 / 25.4;
    // The page is expected to be 72 mm wide, with the image 62 mm wide, its height in proportion
    // and 4 mm added. An image of 620 × 1500 pixels gives 150 + 4 = 154 mm, about 436.5 points;
    // the page width is about 204.1 points.
    const double heightMm = image.height() * 62.0 / image.width() + 4;
    EXPECT_NEAR(size.captured(1).toDouble(), 72 * pointsPerMm, 1.0);
    EXPECT_NEAR(size.captured(2).toDouble(), heightMm * pointsPerMm, 1.0);
}

// A printer name that is not installed prints nothing anywhere, even though other printers are there.
TEST(ReceiptCupsTest, AnUnknownPrinterNameIsAFailureWithALogLine)
{
    QtInstalledPrinterService service;
    const QList<InstalledPrinter> installed = service.installedPrinters();
    ASSERT_FALSE(installed.isEmpty()) << "run scripts/cups_queue.sh before this test";
    QStringList names;
    for (const InstalledPrinter &printer : installed)
        names.append(printer.name);

    const QString missing = QStringLiteral("NoSuchReceiptPrinter");
    OrderReceiptPrinter printer(service, {}, missing);
    PrintingLogCapture log;
    EXPECT_FALSE(test::await(printer.printReceipt(Qt::LeftToRight, sampleReceipt(1))));
    // Comparing whole lists also demands that nothing else is logged and that the names keep the
    // order in which the service lists them.
    EXPECT_EQ(log.lines(), QStringList{QString(u"The receipt printer \"" + missing
                                               + u"\" is not installed. Installed printers: " + names.join(u", "))});
}

// Runs the case below in a child process whose CUPS client points at a loopback port where nothing
// listens: the print service then knows no printer at all.
TEST(ReceiptCupsTest, WithoutAnyInstalledPrinterTheReceiptIsNotPrinted)
{
    quint16 port = 0;
    {
        // Listening on port 0 lets the system choose a free port. The server closes at the end of
        // this block, so a later connection to that port finds no listener.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        port = server.serverPort();
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the child gets this setting, and it is there before the child makes its first CUPS
    // call.
    environment.insert(QStringLiteral("CUPS_SERVER"), QString(u"127.0.0.1:" + QString::number(port)));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=ReceiptWithoutPrintersTest.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 alone could also mean that the filter matched nothing, so the summary has
    // to show that one test ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}

// Only meaningful in the child process started above (hence disabled in a normal run).
TEST(ReceiptWithoutPrintersTest, DISABLED_AnswersFalseAndLogsThatNoPrinterIsInstalled)
{
    // Stops the test when disabled tests are run by hand without the redirected CUPS client.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("CUPS_SERVER"));
    QtInstalledPrinterService service;
    EXPECT_TRUE(service.installedPrinters().isEmpty());

    // No queue name is given, so the expected log line is the one about a missing default printer,
    // and its list of names is empty.
    OrderReceiptPrinter printer(service);
    PrintingLogCapture log;
    EXPECT_FALSE(test::await(printer.printReceipt(Qt::LeftToRight, sampleReceipt(1))));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("No default Windows printer is installed. Installed printers: ")});
}

} // namespace
