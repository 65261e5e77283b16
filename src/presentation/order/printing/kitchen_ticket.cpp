/*
 * Copies the cart into a self-contained ticket: names and toppings are resolved to the given
 * language here, so drawing the ticket needs neither the cart nor the language code.
 */
#include "presentation/order/printing/kitchen_ticket.h"

KitchenTicket KitchenTicket::fromCart(const QString &languageCode, const QList<CartLineEntity> &lines,
                                      const QString &channelName, const QString &orderNumber,
                                      const QStringList &categoryNames, const QDateTime &printedAt)
{
    KitchenTicket ticket;
    ticket.orderNumber = orderNumber.trimmed();
    ticket.channelName = channelName.trimmed();
    ticket.printedAt = printedAt;
    ticket.lines.reserve(lines.size());
    for (const CartLineEntity &line : lines)
        ticket.lines.append({line.orderName(languageCode), line.quantity, line.toppingsLabel(languageCode)});
    for (const QString &name : categoryNames) {
        // Blank names are dropped here, which keeps the rule stated for categoryNames; the view
        // prints one line per name without checking again.
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            ticket.categoryNames.append(trimmed);
    }
    return ticket;
}
