#pragma once

#include "domain/entities/e_invoice_entity.h"
#include "domain/history/order_history_entities.h"
#include "presentation/order/printing/order_receipt.h"

#include <QDateTime>

#include <optional>

// The receipt of a past order, printed again from the history page. The backend lists no tax or
// discount, so whatever lies between the lines and the total is shown as one of them.
namespace HistoryReceipt {
OrderReceipt fromOrder(const QString &branchName, const QString &cashierName,
                       const std::optional<EInvoiceEntity> &eInvoice, const OrderHistoryOrderEntity &order,
                       const QDateTime &printedAt = QDateTime::currentDateTime());
}
