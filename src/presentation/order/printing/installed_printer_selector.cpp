#include "presentation/order/printing/installed_printer_selector.h"

std::optional<InstalledPrinter> InstalledPrinterSelector::defaultPrinter(const QList<InstalledPrinter> &printers)
{
    for (const InstalledPrinter &printer : printers) {
        if (printer.isDefault)
            return printer;
    }
    if (printers.isEmpty())
        return std::nullopt;
    return printers.first();
}
