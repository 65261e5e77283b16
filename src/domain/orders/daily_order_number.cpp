/*
 * Computes the next receipt number purely from its arguments; nothing is stored here, so unless
 * the caller keeps the returned pair, the same number comes out again.
 */
#include "domain/orders/daily_order_number.h"

QString DailyOrderNumber::formatDate(const QDateTime &time)
{
    const QDate local = time.toLocalTime().date();
    return QString::number(local.year()) + u'-' + QStringLiteral("%1").arg(local.month(), 2, 10, QLatin1Char('0'))
         + u'-' + QStringLiteral("%1").arg(local.day(), 2, 10, QLatin1Char('0'));
}

DailyOrderNumber DailyOrderNumber::next(const QDateTime &now, const std::optional<QString> &storedDate,
                                        std::optional<int> storedNumber)
{
    const QString today = formatDate(now);
    // A missing date, a different date or a missing number all lead to 1: 2024-05-07 with 12 gives
    // 13 that day, 1 the next.
    if (storedDate && *storedDate == today && storedNumber) {
        // Guards against a corrupted or reset counter, and against overflow of a tampered value.
        const int stored = *storedNumber;
        const int number = stored < 1 ? 1 : (stored == std::numeric_limits<int>::max() ? stored : stored + 1);
        return {today, number};
    }
    return {today, 1};
}
