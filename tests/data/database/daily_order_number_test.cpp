/*
 * Checks how the daily order number follows from the current time and the stored date and number:
 * it counts on within one local day and otherwise restarts at 1. Fixed times are passed in, so the
 * results do not depend on the clock.
 */
#include "domain/orders/daily_order_number.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

QDateTime localTime(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime);
}

TEST(DailyOrderNumber, NextDependsOnTheStoredDateAndNumber)
{
    const QDateTime now = localTime(2024, 5, 7, 9);
    struct Case
    {
        std::optional<QString> date;
        std::optional<int> number;
        int expected;
    };
    const Case cases[] = {
        {QStringLiteral("2024-05-06"), 41, 1},   // yesterday
        {QStringLiteral("2024-05-07"), 0, 1},
        {QStringLiteral("2024-05-07"), -4, 1},
        {QStringLiteral("2024-05-07"), 41, 42},
        {QStringLiteral("2024-05-07"), std::nullopt, 1},
        {std::nullopt, 41, 1},
    };
    // Only a stored date equal to today's with a positive number counts on, as 41 gives 42. A
    // missing value, zero or a negative number gives 1.
    for (const Case &c : cases) {
        EXPECT_EQ(DailyOrderNumber::next(now, c.date, c.number), (DailyOrderNumber{QStringLiteral("2024-05-07"), c.expected}))
            << c.date.value_or(QStringLiteral("<none>")).toStdString() << " / " << c.number.value_or(-999);
    }
}

TEST(DailyOrderNumber, DateHasTwoDigitMonthAndDayAndAnUnpaddedYear)
{
    EXPECT_EQ(DailyOrderNumber::formatDate(localTime(2024, 5, 7)), QStringLiteral("2024-05-07"));
    EXPECT_EQ(DailyOrderNumber::formatDate(localTime(2024, 12, 31, 23)), QStringLiteral("2024-12-31"));
    EXPECT_EQ(DailyOrderNumber::formatDate(localTime(987, 3, 4)), QStringLiteral("987-03-04"));
}

TEST(DailyOrderNumber, DateIsTheLocalDate)
{
    // Three hours east of UTC: 22:30 UTC is already the next local day.
    const QByteArray savedTz = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    // In POSIX notation the sign is reversed: -3 means three hours ahead of UTC.
    qputenv("TZ", "XYZ-3");
    tzset();
    const QDateTime utc(QDate(2024, 5, 6), QTime(22, 30), Qt::UTC);
    const QString date = DailyOrderNumber::formatDate(utc);
    // Local time is 01:30 on 7 May, so 5 becomes 6; the UTC date would restart at 1.
    const DailyOrderNumber next = DailyOrderNumber::next(utc, QStringLiteral("2024-05-07"), 5);
    if (hadTz)
        qputenv("TZ", savedTz);
    else
        qunsetenv("TZ");
    tzset();

    EXPECT_EQ(date, QStringLiteral("2024-05-07"));
    EXPECT_EQ(next.number, 6);
}

} // namespace
