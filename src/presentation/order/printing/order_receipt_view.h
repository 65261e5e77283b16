#pragma once

#include "presentation/order/printing/order_receipt.h"

#include <QImage>

// The customer receipt as printed: 280 pixels wide, as high as its content, black on white, in the
// texts of the current language and the given reading direction.
class OrderReceiptView
{
public:
    static constexpr int width = 280;

    OrderReceiptView(OrderReceipt receipt, Qt::LayoutDirection direction);

    // Throws std::length_error when the QR text is too long for any QR code.
    QImage render() const;

private:
    OrderReceipt m_receipt;
    Qt::LayoutDirection m_direction;
};
