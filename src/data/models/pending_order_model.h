#pragma once

#include "domain/entities/pending_order_entity.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace SQLite {
class Statement;
}

// A "pending_orders" row. The request is stored without its idempotency key.
struct PendingOrderModel
{
    QString id;
    QString idempotencyKey;
    QByteArray requestJson;
    QString createdAt; // UTC ISO-8601 with "Z"
    int attempts = 0;
    std::optional<QString> lastError;

    static PendingOrderModel fromEntity(const PendingOrderEntity &entity);
    // Binds id, idempotency_key, request_json, created_at, attempts, last_error to parameters 1–6.
    void bindTo(SQLite::Statement &statement) const;

    // Reads the current row of a query whose first six columns are id, idempotency_key,
    // request_json, created_at, attempts and last_error. Null texts and attempts read as empty
    // values, an unparsable time as the start of 1970; a column of the wrong type or a request
    // that cannot be read throws DecodingException.
    static PendingOrderEntity readRow(const SQLite::Statement &row);

    // The stored form of a row's state ("queued", "in_flight", "refused"); a text this build does not
    // know reads as queued, since the upload under the row's own key cannot place it twice.
    static const char *stateText(PendingOrderState state);
    static PendingOrderState stateFromText(const QString &text);

    // The stored form of a queue time; milliseconds always, so text order is time order.
    static QString formatCreatedAt(const QDateTime &time);
};
