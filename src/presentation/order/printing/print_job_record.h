#pragma once

#include "presentation/order/printing/placed_order_printer.h"

#include <QString>

#include <optional>

// The stored form of a placement's printing, written with its journal row before the order is
// sent: enough to print its receipt and kitchen tickets again after the till stopped, without the
// catalog or the cart. The placed order and the screen are not part of it.
namespace PrintJobRecord {

QString encode(const PlacedOrderPrintJob &job);
// None when the text is not a record this build can read.
std::optional<PlacedOrderPrintJob> decode(const QString &text);

} // namespace PrintJobRecord
