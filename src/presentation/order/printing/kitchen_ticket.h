/*
 * Plain values that carry a kitchen order from the cart to the drawing code, already in the
 * language to print and comparable field by field.
 */
#pragma once

#include "domain/cart/cart_line_entity.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct KitchenTicketLine
{
    QString name;
    int quantity = 0;
    // Blank text is treated like no toppings when the ticket is drawn.
    std::optional<QString> toppings;

    friend bool operator==(const KitchenTicketLine &, const KitchenTicketLine &) = default;
};

// What one kitchen printer prints for an order.
struct KitchenTicket
{
    QString orderNumber;
    QString channelName;
    QDateTime printedAt;
    QList<KitchenTicketLine> lines;
    QStringList categoryNames; // non-empty, trimmed

    // Takes the lines as given, so choosing those for one printer has to happen before the call.
    static KitchenTicket fromCart(const QString &languageCode, const QList<CartLineEntity> &lines,
                                  const QString &channelName, const QString &orderNumber,
                                  const QStringList &categoryNames, const QDateTime &printedAt);

    friend bool operator==(const KitchenTicket &, const KitchenTicket &) = default;
};
