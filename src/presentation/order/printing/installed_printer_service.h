#pragma once

#include <QList>
#include <QString>

class ReceiptPdfPage;

// A printer installed in the operating system's print service.
struct InstalledPrinter
{
    QString name;
    bool isDefault = false;

    friend bool operator==(const InstalledPrinter &, const InstalledPrinter &) = default;
};

// The operating system's print service, as far as receipts need it.
class InstalledPrinterService
{
public:
    virtual ~InstalledPrinterService() = default;

    virtual QList<InstalledPrinter> installedPrinters() = 0;
    // Prints the page on `printer` under `jobName`, with the page's own size and margins and no
    // dialog; answers whether the service accepted the job.
    virtual bool printPage(const InstalledPrinter &printer, const QString &jobName, const ReceiptPdfPage &page) = 0;
};
