#pragma once

#include "presentation/order/printing/kitchen_ticket.h"

#include <QImage>

// The kitchen ticket as printed: 280 pixels wide, as high as its content, black on white.
class KitchenTicketView
{
public:
    static constexpr int width = 280;

    KitchenTicketView(KitchenTicket ticket, Qt::LayoutDirection direction);

    QImage render() const;

private:
    KitchenTicket m_ticket;
    Qt::LayoutDirection m_direction;
};
