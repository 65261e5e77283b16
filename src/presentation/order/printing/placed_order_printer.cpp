/*
 * Carries one print job through a coroutine that awaits its repository and printer calls strictly
 * one after another. An order number, a time and the invoice data are merged into the receipt,
 * which prints first; the kitchen tickets follow, built from a freshly loaded printer list.
 * Failing to get a number or a list is logged and worked around, while a failed print only turns
 * the final answer false. After each awaited step the job ends early if its screen has gone.
 */
#include "presentation/order/printing/placed_order_printer.h"

#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/session/auth_session_holder.h"
#include "domain/repositories/local_settings_repository.h"
#include "domain/repositories/printers_repository.h"
#include "presentation/order/printing/category_kitchen_tickets.h"
#include "presentation/order/printing/order_receipt_printer.h"

#include <optional>

PlacedOrderPrinter::PlacedOrderPrinter(LocalSettingsRepository &settings, PrintersRepository &printers,
                                       AuthSessionHolder &session, OrderReceiptPrinter &printer, Clock clock)
    : m_settings(settings), m_printers(printers), m_session(session), m_printer(printer), m_clock(std::move(clock))
{
}

QCoro::Task<bool> PlacedOrderPrinter::print(PlacedOrderPrintJob job)
{
    // A QPointer reads null both when no screen was given and when the screen was destroyed, so
    // the first case is recorded before anything suspends. Without this, a job that has no screen
    // would stop at the first check.
    const bool hasScreen = !job.screen.isNull();
    const auto screenGone = [&job, hasScreen] { return hasScreen && job.screen.isNull(); };

    QString orderNumber;
    try {
        const int number = co_await m_settings.takeNextDailyOrderNumber();
        orderNumber = QString::number(number);
    } catch (...) {
        // Printed without a number rather than not at all.
        logFailure(lcPrinting, "Taking the daily order number", std::current_exception());
    }
    if (screenGone())
        co_return false;
    // Read once, so the receipt and the kitchen tickets are given the same time however long the
    // printing takes.
    const QDateTime printedAt = m_clock();

    const std::optional<EInvoiceEntity> &eInvoice = job.placedOrder.eInvoice;
    const std::optional<QString> qrCode = eInvoice ? eInvoice->printableQrCode() : std::nullopt;
    const qsizetype qrLength = eInvoice && eInvoice->qrCode ? eInvoice->qrCode->size() : 0;
    qCDebug(lcPrinting).noquote() << QString(u"Invoice QR status=" + (eInvoice ? eInvoice->status : QString())
                                             + u" length=" + QString::number(qrLength) + u" onReceipt="
                                             + (qrCode ? QStringLiteral("true") : QStringLiteral("false")));

    const OrderReceipt receipt =
        job.receipt.copyWith(eInvoice ? eInvoice->simulated : false, orderNumber, printedAt, qrCode);
    bool everythingPrinted = co_await m_printer.printReceipt(job.direction, receipt);
    if (screenGone())
        co_return false;

    std::optional<QList<PrinterEntity>> loaded;
    try {
        loaded = co_await m_printers.getPrinters();
    } catch (...) {
        // The list remembered in the session serves when the backend cannot be asked.
        logFailure(lcPrinting, "Loading the kitchen printers", std::current_exception());
    }
    if (screenGone())
        co_return false;
    if (loaded)
        m_session.setPrinters(*loaded);
    // A loaded list is used even when it is empty; the session's list stands in only when loading
    // threw.
    const QList<PrinterEntity> printers = loaded ? *loaded : m_session.printers();

    const QList<CategoryKitchenJob> kitchenJobs = CategoryKitchenTickets::build(
        job.categories, job.languageCode, job.cartLines, job.channelName, orderNumber, printedAt, printers);
    for (const CategoryKitchenJob &kitchenJob : kitchenJobs) {
        const PrinterEntity &printer = kitchenJob.printer;
        const int copies = printer.copies > 0 ? printer.copies : 1;
        const bool printed = co_await m_printer.printCategoryTicket(job.direction, copies, printer.ipAddress,
                                                                    printer.paperWidth,
                                                                    printer.port.value_or(OrderReceiptPrinter::defaultPort),
                                                                    kitchenJob.ticket);
        if (screenGone())
            co_return false;
        // The ticket has already been awaited here, so the short circuit only keeps an earlier
        // failure in the answer and does not skip a print.
        everythingPrinted = everythingPrinted && printed;
    }
    co_return everythingPrinted;
}
