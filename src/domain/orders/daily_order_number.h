#pragma once

#include <QDateTime>
#include <QString>

#include <limits>

#include <optional>

// The order number printed on receipts: restarts at 1 on the first order of each local day.
struct DailyOrderNumber
{
    QString date;   // local date, year-MM-DD with an unpadded year
    int number = 0;

    // Local date of `time` as year-MM-DD (2024-05-07); the year is not padded.
    static QString formatDate(const QDateTime &time);

    // The number after (storedDate, storedNumber) at time `now`.
    static DailyOrderNumber next(const QDateTime &now, const std::optional<QString> &storedDate,
                                 std::optional<int> storedNumber);

    friend bool operator==(const DailyOrderNumber &, const DailyOrderNumber &) = default;
};
