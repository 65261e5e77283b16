#pragma once

#include <QDate>
#include <QString>

// One bar of the revenue chart.
struct DailyRevenue
{
    QDate day;
    double revenue = 0;
    // The backend's text, for the tooltip and a cell as sent.
    QString text;

    friend bool operator==(const DailyRevenue &, const DailyRevenue &) = default;
};
