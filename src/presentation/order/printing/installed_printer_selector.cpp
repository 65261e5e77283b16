/*
 * Picks one printer out of a list in a single pass, the first match winning in both lookups, and
 * hands back a copy or nothing.
 */
#include "presentation/order/printing/installed_printer_selector.h"

std::optional<InstalledPrinter> InstalledPrinterSelector::defaultPrinter(const QList<InstalledPrinter> &printers)
{
    for (const InstalledPrinter &printer : printers) {
        if (printer.isDefault)
            return printer;
    }
    if (printers.isEmpty())
        return std::nullopt;
    // Reached when no entry is marked as default, so a non-empty list still yields a printer.
    return printers.first();
}

std::optional<InstalledPrinter> InstalledPrinterSelector::named(const QList<InstalledPrinter> &printers,
                                                                const QString &name)
{
    for (const InstalledPrinter &printer : printers) {
        if (printer.name.compare(name, Qt::CaseInsensitive) == 0)
            return printer;
    }
    return std::nullopt;
}
