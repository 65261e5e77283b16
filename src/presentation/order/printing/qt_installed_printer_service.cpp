/*
 * Lists the installed printers and prints one receipt page through Qt. printPage looks the printer
 * up by name and names the job, then hands the device to paintPage, which sets grey and the page
 * layout before the painter begins. A refusal at one of these steps ends the print with false.
 */
#include "presentation/order/printing/qt_installed_printer_service.h"

#include "presentation/order/printing/receipt_pdf_page.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

QList<InstalledPrinter> QtInstalledPrinterService::installedPrinters()
{
    QList<InstalledPrinter> printers;
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
        printers.append({info.printerName(), info.isDefault()});
    return printers;
}

bool QtInstalledPrinterService::printPage(const InstalledPrinter &printer, const QString &jobName,
                                          const ReceiptPdfPage &page)
{
    QPrinter device(QPrinter::HighResolution);
    device.setPrinterName(printer.name);
    if (!device.isValid())
        return false;
    device.setDocName(jobName);
    return paintPage(device, page);
}

bool QtInstalledPrinterService::paintPage(QPrinter &device, const ReceiptPdfPage &page)
{
    // A receipt is black on white; grey also keeps the PDF a third of the size of a colour one.
    device.setColorMode(QPrinter::GrayScale);
    if (!device.setPageLayout(page.pageLayout()))
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    page.paint(painter, device.pageLayout(), device.resolution());
    // end() finishes the job, so the printer's error state is read after it.
    return painter.end() && device.printerState() != QPrinter::Error;
}
