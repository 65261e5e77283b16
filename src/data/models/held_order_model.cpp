/*
 * Converts parked orders between the domain entity and the texts of their database row. Saving
 * uses fromEntity, then heldAtText and linesJson; loading uses fromRow, then toEntity. Each cart
 * line is delegated to CartLineModel, and line order is kept both ways.
 */
#include "data/models/held_order_model.h"

#include <QRegularExpression>

namespace {

// The time keeps milliseconds; microseconds written by others are cut off, not rounded, so a
// parked order never moves past the next millisecond.
QDateTime parseHeldAt(const QString &text)
{
    // Matches only fractions of four or more digits: "10:20:30.123987" becomes "10:20:30.123",
    // while ".123" is left alone. A zone suffix after the digits survives.
    static const QRegularExpression extraDigits(QStringLiteral(R"((\.\d{3})\d+)"));
    return QDateTime::fromString(QString(text).replace(extraDigits, QStringLiteral("\\1")), Qt::ISODateWithMs);
}

} // namespace

HeldOrderModel HeldOrderModel::fromEntity(const HeldOrderEntity &order)
{
    HeldOrderModel model{order.id, order.name, order.heldAt, {}};
    model.lines.reserve(order.lines.size());
    for (const CartLineEntity &line : order.lines)
        model.lines.append(CartLineModel::fromEntity(line));
    return model;
}

HeldOrderEntity HeldOrderModel::toEntity() const
{
    HeldOrderEntity order{.id = id, .name = name, .lines = {}, .heldAt = heldAt};
    order.lines.reserve(lines.size());
    for (const CartLineModel &line : lines)
        order.lines.append(line.toEntity());
    return order;
}

// fromRow reads a text without a zone as local time, so it can read back what is written here.
QString HeldOrderModel::heldAtText() const
{
    // Local time without a zone; the time keeps milliseconds only, so that is all it writes.
    return heldAt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QByteArray HeldOrderModel::linesJson() const
{
    Json list = Json::array();
    for (const CartLineModel &line : lines)
        list.push_back(line.toJson());
    return JsonRead::serialize(list);
}

// Reading is all or nothing: one bad line rejects the whole order, so an order never comes back
// with fewer lines than were stored. An empty array is accepted and gives an order without lines.
HeldOrderModel HeldOrderModel::fromRow(const std::optional<QString> &id, const std::optional<QString> &name,
                                       const std::optional<QString> &heldAt, const QByteArray &linesJson)
{
    const Json lines = JsonRead::parse(linesJson);
    if (!lines.is_array())
        throw DecodingException(QStringLiteral("Stored lines are not a list"));
    if (!id || !name || !heldAt)
        throw DecodingException(QStringLiteral("A parked order lacks its id, name or time"));
    const QDateTime time = parseHeldAt(*heldAt);
    if (!time.isValid())
        throw DecodingException(QStringLiteral("Unreadable parking time \"%1\"").arg(*heldAt));

    // A stored time that carries a zone or offset is converted here, which keeps the model's time
    // local whatever the text held.
    HeldOrderModel model{*id, *name, time.toLocalTime(), {}};
    model.lines.reserve(static_cast<qsizetype>(lines.size()));
    for (const Json &line : lines) {
        if (!line.is_object())
            throw DecodingException(QStringLiteral("A stored line is not an object"));
        model.lines.append(CartLineModel::fromJson(line));
    }
    return model;
}
