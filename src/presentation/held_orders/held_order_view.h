#pragma once

#include "domain/entities/held_order_entity.h"

#include <QList>
#include <QString>

#include <optional>

// One line of a parked order as the items table shows it.
struct HeldOrderRow
{
    QString number;   // position, from 1
    QString item;     // name · toppings (channel)
    QString price;    // unit price
    QString quantity;
    QString subtotal; // unit price × quantity

    friend bool operator==(const HeldOrderRow &, const HeldOrderRow &) = default;
};

// Money in the parked-orders panel: rounded to cents, three decimals, no currency sign (2.5 → "2.500").
QString heldOrderMoneyText(double amount);

// The line's name, then " · " and its toppings when it has some, then " (slug)" when it has a channel.
QString heldOrderItemText(const CartLineEntity &line, const QString &language);

QList<HeldOrderRow> heldOrderRows(const HeldOrderEntity &order, const QString &language);

// The order shown as selected: the remembered one while it is still listed, else the first (oldest);
// none for an empty list.
std::optional<qsizetype> selectedHeldOrderIndex(const QList<HeldOrderEntity> &orders,
                                                const std::optional<QString> &rememberedId);
