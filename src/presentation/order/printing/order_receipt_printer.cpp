/*
 * Carries a receipt or a kitchen ticket from drawing to the printer and reduces the outcome to
 * true or false. Receipts are drawn as an image, wrapped in a PDF page and handed to an installed
 * printer through the print service. Kitchen tickets are drawn, converted to raster commands and
 * sent over TCP. Both paths turn standard exceptions into a log entry and false, so callers have
 * just the answer to look at.
 */
#include "presentation/order/printing/order_receipt_printer.h"

#include "core/logging/log_categories.h"
#include "presentation/order/printing/installed_printer_selector.h"
#include "presentation/order/printing/installed_printer_service.h"
#include "presentation/order/printing/kitchen_ticket_view.h"
#include "presentation/order/printing/order_receipt_view.h"
#include "presentation/order/printing/print_capture.h"
#include "presentation/order/printing/receipt_pdf_page.h"
#include "presentation/order/printing/thermal_raster.h"

#include <QStringList>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

void logReceiptFailure(const QString &failure)
{
    qCWarning(lcPrinting).noquote() << QString(u"Receipt print failed: " + failure);
}

} // namespace

// The name is trimmed so that one made of spaces counts as empty and selects the default printer.
OrderReceiptPrinter::OrderReceiptPrinter(InstalledPrinterService &service, NetworkPrinterTimeouts timeouts,
                                         QString receiptPrinter)
    : m_service(service), m_timeouts(timeouts), m_receiptPrinter(std::move(receiptPrinter).trimmed())
{
}

QString OrderReceiptPrinter::receiptJobName(const QString &orderNumber)
{
    if (orderNumber.isEmpty())
        return QStringLiteral("Invoice");
    return QString(u"Invoice " + orderNumber);
}

// Nothing is awaited inside, so drawing and handing over the job run on the calling thread before
// the caller gets its task back.
QCoro::Task<bool> OrderReceiptPrinter::printReceipt(Qt::LayoutDirection direction, OrderReceipt receipt)
{
    try {
        const QString jobName = receiptJobName(receipt.orderNumber);
        // Straight from the drawing to the page: a PNG round trip would only cost time.
        const QImage image = OrderReceiptView(receipt, direction).render();
        // An empty drawing is stopped here, before a page is built from it or a printer is looked
        // up.
        if (image.isNull() || image.width() < 1 || image.height() < 1) {
            logReceiptFailure(QStringLiteral("the receipt could not be drawn"));
            co_return false;
        }
        // Asked anew for each receipt, so a printer installed or made default in the meantime is
        // picked up.
        const QList<InstalledPrinter> printers = m_service.installedPrinters();
        const bool byName = !m_receiptPrinter.isEmpty();
        const std::optional<InstalledPrinter> printer = byName
            ? InstalledPrinterSelector::named(printers, m_receiptPrinter)
            : InstalledPrinterSelector::defaultPrinter(printers);
        if (!printer) {
            QStringList names;
            for (const InstalledPrinter &installed : printers)
                names.append(installed.name);
            // A receipt never lands on another printer than the one asked for: it may stand elsewhere.
            const QString missing = byName
                ? QString(u"The receipt printer \"" + m_receiptPrinter + u"\" is not installed.")
                : QStringLiteral("No default Windows printer is installed.");
            qCWarning(lcPrinting).noquote() << QString(missing + u" Installed printers: " + names.join(u", "));
            co_return false;
        }
        const bool accepted = m_service.printPage(*printer, jobName, ReceiptPdfPage(image));
        if (!accepted)
            logReceiptFailure(QString(u"the printer \"" + printer->name + u"\" did not accept the job"));
        // True means the print service took the job, not that paper has come out.
        co_return accepted;
    } catch (const std::exception &error) {
        logReceiptFailure(QString::fromStdString(error.what()));
    }
    co_return false;
}

// Host and ticket are taken by value because the method suspends while sending; references could
// dangle by the time it resumes.
QCoro::Task<bool> OrderReceiptPrinter::printCategoryTicket(Qt::LayoutDirection direction, int copies, QString host,
                                                           int paperWidth, int port, KitchenTicket ticket)
{
    // Copied out of the object before the wait: from here on the method reads no member.
    const NetworkPrinterTimeouts timeouts = m_timeouts;
    const QString address = host.trimmed();
    std::optional<QString> failure;
    if (address.isEmpty()) {
        failure = QStringLiteral("no printer address");
    } else if (port <= 0 || port > 65535) {
        failure = QStringLiteral("no valid port");
    } else {
        try {
            const QByteArray commands =
                PrintCapture::rasterCommands(KitchenTicketView(ticket, direction).render(), paperWidth);
            // Thrown to be caught just below, so a failed drawing takes the same route to the log
            // as a failed connection, and no connection is opened for it.
            if (commands.isEmpty())
                throw std::runtime_error("the ticket could not be drawn");
            co_await sendToNetworkPrinter(address, static_cast<quint16>(port), ThermalRaster::job(copies, commands),
                                          timeouts);
        } catch (const std::exception &error) {
            failure = QString::fromStdString(error.what());
        }
    }
    if (failure) {
        // The host is logged as it was passed in, untrimmed, which shows stray spaces in the
        // printer settings.
        qCWarning(lcPrinting).noquote() << QString(u"Kitchen print failed for " + host + u':' + QString::number(port)
                                                   + u": " + *failure);
        co_return false;
    }
    co_return true;
}
