/*
 * Paints a bar chart by hand from a list of daily revenues, working out the geometry afresh from
 * the current size and layout direction. plotArea cuts the title and label strips off the widget,
 * slotRect splits the rest into equal columns, one per day, and barRect places a bar inside its
 * column. Painting and tooltips share those columns, so the day under the pointer is the day drawn
 * there. The setters store state and request a repaint.
 */
#include "presentation/reports/revenue_chart.h"

#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "presentation/reports/report_formats.h"

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr double titleHeight = 24;
constexpr double labelHeight = 18;
constexpr double padding = 10;
} // namespace

RevenueChart::RevenueChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reportsRevenueChart"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMinimumHeight(120);
}

// Delivering data also ends the loading state, so a setLoading(true) that should last has to come
// after this call.
void RevenueChart::setDays(const QList<DailyRevenue> &days)
{
    m_days = days;
    m_loading = false;
    update();
}

void RevenueChart::setLoading(bool loading)
{
    m_loading = loading;
    update();
}

QSize RevenueChart::sizeHint() const
{
    return {480, 150};
}

QRectF RevenueChart::plotArea() const
{
    // At the hinted size of 480 by 150 the padding leaves 460 by 130, and the two strips then
    // leave a plot 88 high, from y 34 to y 122.
    const QRectF all = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    return all.adjusted(0, titleHeight, 0, -labelHeight);
}

QRectF RevenueChart::slotRect(int index) const
{
    const QRectF plot = plotArea();
    // At least one column is assumed, so an empty list does not divide by zero: paintEvent asks
    // for column 0 to size its label font even when there are no days.
    const int count = std::max<int>(1, static_cast<int>(m_days.size()));
    const double width = plot.width() / count;
    // The first day sits at the start edge, which is the right one in a right-to-left layout.
    const int slot = layoutDirection() == Qt::RightToLeft ? count - 1 - index : index;
    return {plot.left() + slot * width, plot.top(), width, plot.height()};
}

QRectF RevenueChart::barRect(int index) const
{
    if (index < 0 || index >= m_days.size())
        return {};
    double highest = 0;
    for (const DailyRevenue &day : m_days)
        highest = std::max(highest, day.revenue);
    const double revenue = m_days[index].revenue;
    // A day without positive revenue gets an empty rectangle, which paintEvent skips. The test on
    // the highest value also keeps the division below away from zero.
    if (highest <= 0 || revenue <= 0)
        return {};
    const QRectF slot = slotRect(index);
    // The gap is a quarter of the column but at most 6. On a 460 wide plot, 31 days give columns
    // of about 14.8, a gap of 3.7 and bars of 11.1; 7 days give columns of 65.7 and bars capped at
    // 48.
    const double gap = std::min(6.0, slot.width() * 0.25);
    // A short range keeps slim bars in the middle of their day.
    const double width = std::min(slot.width() - gap, 48.0);
    // Heights are relative to the best day: with a highest revenue of 200, a day of 50 fills a
    // quarter of the plot, 22 of 88.
    const double height = slot.height() * revenue / highest;
    return {slot.center().x() - width / 2, slot.bottom() - height, width, height};
}

bool RevenueChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        for (int i = 0; i < m_days.size(); ++i) {
            // The whole column answers, not just the bar, so a day without revenue still shows its
            // date and amount.
            if (slotRect(i).contains(help->pos())) {
                const QString text = QLocale().toString(m_days[i].day, QLocale::ShortFormat) + QStringLiteral(": ") +
                                     ReportFormat::money(m_days[i].text);
                QToolTip::showText(help->globalPos(), text, this);
                return true;
            }
        }
        // Outside the columns, over the title for example, a tooltip left from another day is
        // taken down.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void RevenueChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::color(AppColors::white));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // The painter does not mirror alignments: the title goes to the start edge, the right one in Arabic.
    QFont titleFont = font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(AppColors::color(AppColors::textMain));
    const QRectF titleRect(padding, padding, width() - 2 * padding, titleHeight);
    const QString title = S::reportsChartTitle();
    double highest = 0;
    for (const DailyRevenue &day : m_days)
        highest = std::max(highest, day.revenue);
    const Qt::LayoutDirection direction = layoutDirection();
    painter.drawText(titleRect, QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter), title);
    // The best day's amount stands opposite the title and tells what the tallest bar is worth. It
    // is passed on with three decimals, 1250.5 as "1250.500".
    if (highest > 0) {
        painter.setPen(AppColors::color(AppColors::textSecondary));
        painter.drawText(titleRect, QStyle::visualAlignment(direction, Qt::AlignRight | Qt::AlignVCenter),
                         ReportFormat::money(QString::number(highest, 'f', 3)));
    }

    const QRectF plot = plotArea();
    painter.setPen(QPen(AppColors::color(AppColors::border), 1));
    painter.drawLine(QPointF(plot.left(), plot.bottom() + 0.5), QPointF(plot.right(), plot.bottom() + 0.5));
    // A first load shows just the title and the baseline. During a reload the list is not empty,
    // so the old bars stay until setDays replaces them.
    if (m_loading && m_days.isEmpty())
        return;

    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::color(AppColors::primary));
    for (int i = 0; i < m_days.size(); ++i) {
        const QRectF bar = barRect(i);
        if (!bar.isEmpty())
            painter.drawRoundedRect(bar, 2, 2);
    }

    QFont labelFont = font();
    // The day numbers take half the column width, held between 8 and 11 pixels: a 14.8 wide column
    // gives 7, raised to 8, and a 65.7 wide one gives 32, lowered to 11.
    labelFont.setPixelSize(std::clamp(static_cast<int>(slotRect(0).width() * 0.5), 8, 11));
    painter.setFont(labelFont);
    painter.setPen(AppColors::color(AppColors::textSecondary));
    for (int i = 0; i < m_days.size(); ++i) {
        const QRectF slot = slotRect(i);
        painter.drawText(QRectF(slot.left(), plot.bottom() + 2, slot.width(), labelHeight), Qt::AlignCenter,
                         QString::number(m_days[i].day.day()));
    }
}
