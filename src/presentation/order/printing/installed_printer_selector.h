#pragma once

#include "presentation/order/printing/installed_printer_service.h"

#include <optional>

class InstalledPrinterSelector
{
public:
    // The first printer marked as default, else the first printer; none for an empty list.
    static std::optional<InstalledPrinter> defaultPrinter(const QList<InstalledPrinter> &printers);
    // The printer called `name` (print services compare names without case); none when it is not
    // installed. Never another printer in its place.
    static std::optional<InstalledPrinter> named(const QList<InstalledPrinter> &printers, const QString &name);
};
