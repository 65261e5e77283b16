#pragma once

#include "presentation/order/printing/kitchen_ticket.h"
#include "presentation/order/printing/network_printer_connection.h"
#include "presentation/order/printing/order_receipt.h"

#include <QCoroTask>
#include <QString>

class InstalledPrinterService;

// Prints receipts on an installed printer (the one named, else the operating system's default) and
// kitchen tickets on network thermal printers. Never throws: every call answers whether it printed, and why not goes to the debug log.
class OrderReceiptPrinter
{
public:
    static constexpr int defaultPort = 9100;

    // `service` must outlive this object. `receiptPrinter` names the installed printer for receipts;
    // empty: the default one.
    explicit OrderReceiptPrinter(InstalledPrinterService &service, NetworkPrinterTimeouts timeouts = {},
                                 QString receiptPrinter = {});

    // "Invoice 12", or "Invoice" without a number.
    static QString receiptJobName(const QString &orderNumber);

    // One PDF page on the named printer; without a name on the default installed printer (the first
    // one when none is marked default). A named printer that is not installed prints nothing.
    QCoro::Task<bool> printReceipt(Qt::LayoutDirection direction, OrderReceipt receipt);

    // The ticket as raster commands for the paper width, `copies` times over one connection.
    QCoro::Task<bool> printCategoryTicket(Qt::LayoutDirection direction, int copies, QString host, int paperWidth,
                                          int port, KitchenTicket ticket);

private:
    InstalledPrinterService &m_service;
    NetworkPrinterTimeouts m_timeouts;
    QString m_receiptPrinter;
};
