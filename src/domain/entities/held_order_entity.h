#pragma once

#include "domain/cart/cart_line_entity.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Which list of parked orders a screen shows.
enum class StoredOrderKind { onHold, saved };

// A parked order: a copy of the cart under a name.
struct HeldOrderEntity
{
    QString id{}; // "held_…" or "onhold_…" + microseconds since the epoch
    QString name{};
    QList<CartLineEntity> lines{};
    QDateTime heldAt{};

    // Unit price × quantity over the lines; the unit price already holds the toppings.
    double total() const;
    int totalQuantity() const;

    friend bool operator==(const HeldOrderEntity &, const HeldOrderEntity &) = default;
};
