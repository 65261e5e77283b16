#pragma once

#include "presentation/reports/daily_revenue.h"

#include <QList>
#include <QRectF>
#include <QWidget>

// Bars of revenue per day, the first day at the start edge (left in English, right in Arabic), the
// day of the month under each bar and the amount in a tooltip.
class RevenueChart : public QWidget
{
    Q_OBJECT
public:
    explicit RevenueChart(QWidget *parent = nullptr);

    void setDays(const QList<DailyRevenue> &days);
    const QList<DailyRevenue> &days() const { return m_days; }
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    // Where the bar of day `index` is drawn (empty for a day without revenue), in widget coordinates.
    QRectF barRect(int index) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF plotArea() const;
    QRectF slotRect(int index) const;

    QList<DailyRevenue> m_days;
    bool m_loading = false;
};
