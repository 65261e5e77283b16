#pragma once

#include "data/models/cart_line_model.h"
#include "domain/entities/held_order_entity.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A row of "held_orders" or "on_hold_orders"; the two tables share one form.
struct HeldOrderModel
{
    QString id;
    QString name;
    QDateTime heldAt; // local time
    QList<CartLineModel> lines;

    static HeldOrderModel fromEntity(const HeldOrderEntity &order);
    HeldOrderEntity toEntity() const;

    // The stored column texts.
    QString heldAtText() const;
    QByteArray linesJson() const;

    // Reads one row from its column texts. A lines text that is not a JSON array, a missing id,
    // name or time, an unparsable time or an unreadable line throws DecodingException.
    static HeldOrderModel fromRow(const std::optional<QString> &id, const std::optional<QString> &name,
                                  const std::optional<QString> &heldAt, const QByteArray &linesJson);
};
