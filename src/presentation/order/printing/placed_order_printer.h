#pragma once

#include "domain/cart/cart_line_entity.h"
#include "domain/catalog/menu_category_entity.h"
#include "domain/entities/placed_order_entity.h"
#include "presentation/order/printing/order_receipt.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class AuthSessionHolder;
class LocalSettingsRepository;
class OrderReceiptPrinter;
class PrintersRepository;

// Everything printing an order needs once it has been placed or queued.
struct PlacedOrderPrintJob
{
    OrderReceipt receipt; // built from the cart before it was cleared
    PlacedOrderEntity placedOrder;
    QList<CartLineEntity> cartLines;
    QList<MenuCategoryEntity> categories; // the catalog's
    QString languageCode;
    QString channelName;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // The screen that asked; when given and gone on the way, printing stops and answers false.
    QPointer<QObject> screen;
};

// Prints a placed order: the receipt on the installed receipt printer, then one ticket per kitchen
// printer whose categories occur in the cart, each tried even after an earlier one failed.
class PlacedOrderPrinter
{
public:
    using Clock = std::function<QDateTime()>;

    // Every reference must outlive this object.
    PlacedOrderPrinter(LocalSettingsRepository &settings, PrintersRepository &printers, AuthSessionHolder &session,
                       OrderReceiptPrinter &printer, Clock clock = &QDateTime::currentDateTime);

    // True only when the receipt and every kitchen ticket printed.
    QCoro::Task<bool> print(PlacedOrderPrintJob job);

private:
    LocalSettingsRepository &m_settings;
    PrintersRepository &m_printers;
    AuthSessionHolder &m_session;
    OrderReceiptPrinter &m_printer;
    Clock m_clock;
};
