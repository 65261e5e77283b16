#pragma once

#include "presentation/order/printing/installed_printer_service.h"

class QPrinter;

// The print service through Qt Print Support: CUPS on Linux, the print spooler on Windows. On CUPS
// the page goes to the printer as a PDF job.
class QtInstalledPrinterService : public InstalledPrinterService
{
public:
    QList<InstalledPrinter> installedPrinters() override;
    bool printPage(const InstalledPrinter &printer, const QString &jobName, const ReceiptPdfPage &page) override;

    // Puts the page on `device` in grey with the page's size and margins; false when the device refuses.
    static bool paintPage(QPrinter &device, const ReceiptPdfPage &page);
};
