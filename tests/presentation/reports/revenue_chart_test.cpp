// The revenue chart paints its first day at the start edge, in both directions, with its title there too.
#include "core/theme/app_colors.h"
#include "presentation/reports/revenue_chart.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage paint(RevenueChart &chart)
{
    QImage image(chart.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    chart.render(&image);
    return image;
}

bool isBar(QRgb pixel)
{
    const QColor bar = AppColors::color(AppColors::primary);
    return std::abs(qRed(pixel) - bar.red()) < 8 && std::abs(qGreen(pixel) - bar.green()) < 8 &&
           std::abs(qBlue(pixel) - bar.blue()) < 8;
}

// Dark (title) pixels in the left and the right half of the title band.
std::pair<int, int> titleInk(const QImage &image)
{
    int left = 0;
    int right = 0;
    for (int y = 10; y < 34; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 60)
                (x < image.width() / 2 ? left : right) += 1;
        }
    }
    return {left, right};
}

} // namespace

TEST(RevenueChartTest, FirstDayAtTheStartEdgeInBothDirections)
{
    const QList<DailyRevenue> days{{QDate(2026, 3, 1), 300.0, QStringLiteral("300.000")},
                                   {QDate(2026, 3, 2), 0.0, QStringLiteral("0.000")},
                                   {QDate(2026, 3, 3), 150.0, QStringLiteral("150.000")},
                                   {QDate(2026, 3, 4), 75.0, QStringLiteral("75.000")}};
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        RevenueChart chart;
        chart.setLayoutDirection(direction);
        chart.resize(400, 150);
        chart.setDays(days);
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");

        // The tallest bar is the first day's, on the start side; a day without revenue has no bar.
        const QRectF first = chart.barRect(0);
        const QRectF third = chart.barRect(2);
        ASSERT_FALSE(first.isEmpty());
        EXPECT_TRUE(chart.barRect(1).isEmpty());
        EXPECT_EQ(first.center().x() < chart.width() / 2.0, !rtl);
        EXPECT_EQ(third.center().x() < first.center().x(), rtl);
        EXPECT_NEAR(third.height(), first.height() / 2, 1.0);

        const QImage image = paint(chart);
        EXPECT_TRUE(isBar(image.pixel(first.center().toPoint())));
        EXPECT_TRUE(isBar(image.pixel(third.center().toPoint())));
        // Between the first and the third bar (the empty day) nothing is painted in bar colour.
        const QRectF emptySlot((first.center().x() + third.center().x()) / 2 - 2, first.bottom() - 20, 4, 10);
        EXPECT_FALSE(isBar(image.pixel(emptySlot.center().toPoint())));

        // The title is painted at the start edge: the painter takes the widget's direction.
        const auto [left, right] = titleInk(image);
        EXPECT_GT(rtl ? right : left, 0);
        EXPECT_EQ(rtl ? left : right, 0);
    }
}

TEST(RevenueChartTest, NothingToDrawWithoutRevenue)
{
    RevenueChart chart;
    chart.resize(300, 150);
    chart.setDays({{QDate(2026, 3, 1), 0.0, QStringLiteral("0")}, {QDate(2026, 3, 2), 0.0, QStringLiteral("abc")}});
    EXPECT_TRUE(chart.barRect(0).isEmpty());
    EXPECT_TRUE(chart.barRect(1).isEmpty());
    const QImage image = paint(chart);
    int bars = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            bars += isBar(image.pixel(x, y)) ? 1 : 0;
    EXPECT_EQ(bars, 0);
}
