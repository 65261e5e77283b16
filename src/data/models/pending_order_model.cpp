/*
 * Translates queued orders between the entity and their database row. Writing goes through
 * fromEntity and then bindTo, while readRow builds the entity straight from the columns. The row's
 * state is not among those six columns, so it has its own pair of text conversions.
 */
#include "data/models/pending_order_model.h"

#include "data/core/dto/decoding_exception.h"
#include "data/core/dto/json_readers.h"
#include "data/core/dto/place_order_request_json.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <limits>

namespace {

// SQLite can hold a value of another type in a text column and would convert it on request;
// checking the type first refuses such a row instead. Null stays distinct, so each caller picks
// its own default.
std::optional<QString> pendingTextColumn(const SQLite::Column &column)
{
    if (column.isNull())
        return std::nullopt;
    if (!column.isText()) {
        throw DecodingException(QStringLiteral("Column \"%1\" does not hold text")
                                    .arg(QString::fromUtf8(column.getName())));
    }
    return QString::fromStdString(column.getString());
}

int attemptsColumn(const SQLite::Column &column)
{
    if (column.isNull())
        return 0;
    // A value that is not an integer is turned into the largest 64-bit number, so the one range
    // check below refuses it together with negative and oversized counts. A stored 3 passes, the
    // text "3" throws.
    const qint64 value = column.isInteger() ? column.getInt64() : std::numeric_limits<qint64>::max();
    if (value < 0 || value > std::numeric_limits<int>::max())
        throw DecodingException(QStringLiteral("Column \"attempts\" does not hold a count"));
    return static_cast<int>(value);
}

} // namespace

PendingOrderModel PendingOrderModel::fromEntity(const PendingOrderEntity &entity)
{
    return PendingOrderModel{entity.id,
                             entity.idempotencyKey,
                             JsonRead::serialize(PlaceOrderJson::toJson(entity.request)),
                             formatCreatedAt(entity.createdAt),
                             entity.attempts,
                             entity.lastError};
}

void PendingOrderModel::bindTo(SQLite::Statement &statement) const
{
    statement.bind(1, id.toStdString());
    statement.bind(2, idempotencyKey.toStdString());
    statement.bind(3, requestJson.toStdString());
    statement.bind(4, createdAt.toStdString());
    statement.bind(5, attempts);
    // Null is bound explicitly because a reused statement keeps its earlier bindings, and the
    // previous row's error would be written again.
    if (lastError)
        statement.bind(6, lastError->toStdString());
    else
        statement.bind(6);
}

PendingOrderEntity PendingOrderModel::readRow(const SQLite::Statement &row)
{
    PendingOrderEntity entity;
    entity.id = pendingTextColumn(row.getColumn(0)).value_or(QString());
    entity.idempotencyKey = pendingTextColumn(row.getColumn(1)).value_or(QString());
    const QString requestText = pendingTextColumn(row.getColumn(2)).value_or(QStringLiteral("{}"));
    const QString createdAt = pendingTextColumn(row.getColumn(3)).value_or(QString());
    entity.attempts = attemptsColumn(row.getColumn(4));
    entity.lastError = pendingTextColumn(row.getColumn(5));

    const Json request = JsonRead::parse(requestText.toUtf8());
    // Valid JSON that is not an object, such as [], is read like an empty request.
    entity.request = PlaceOrderJson::fromJson(request.is_object() ? request : Json::object());

    const QDateTime parsed = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    entity.createdAt = parsed.isValid() ? parsed.toUTC() : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    return entity;
}

const char *PendingOrderModel::stateText(PendingOrderState state)
{
    // There is no default label, so the compiler can warn when a new state is not handled here.
    switch (state) {
    case PendingOrderState::inFlight:
        return "in_flight";
    case PendingOrderState::refused:
        return "refused";
    case PendingOrderState::setAside:
        return "set_aside";
    case PendingOrderState::queued:
        break;
    }
    return "queued";
}

PendingOrderState PendingOrderModel::stateFromText(const QString &text)
{
    if (text == QLatin1String("in_flight"))
        return PendingOrderState::inFlight;
    if (text == QLatin1String("refused"))
        return PendingOrderState::refused;
    if (text == QLatin1String("set_aside"))
        return PendingOrderState::setAside;
    return PendingOrderState::queued;
}

// The fixed width is what makes text comparison work: a whole second is still written with ".000".
QString PendingOrderModel::formatCreatedAt(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}
