/*
 * Paints a full track circle and a 100-degree arc over it, turned by an endless animation whose
 * current value is the angle. Each new value asks for a repaint, and paintEvent reads the angle
 * back from the animation. Showing the widget starts the animation and hiding it stops it, so
 * callers only show or hide.
 */
#include "core/widgets/app_loading.h"

#include "core/theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

AppLoading::AppLoading(std::optional<int> size, QWidget *parent)
    : QWidget(parent),
      m_size(size),
      m_arc(AppColors::color(AppColors::primary)),
      m_track(AppColors::color(AppColors::spinnerTrack))
{
    const int side = m_size.value_or(naturalSize);
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(1000);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void AppLoading::setColors(const QColor &arc, const QColor &track)
{
    m_arc = arc;
    m_track = track;
    update();
}

void AppLoading::setStrokeWidth(qreal width)
{
    m_stroke = width;
    update();
}

QSize AppLoading::sizeHint() const
{
    const int side = m_size.value_or(naturalSize);
    return {side, side};
}

void AppLoading::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the pen lies outside the path, so the box shrinks by that plus one pixel: stroke 2.5
    // gives 2.25 on each side.
    const qreal inset = m_stroke / 2 + 1;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPen track(m_track, m_stroke);
    painter.setPen(track);
    painter.drawEllipse(box);
    QPen arc(m_arc, m_stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    // Angle 0 starts the arc at 90 degrees, twelve o'clock; angle 90 starts it at 0, three
    // o'clock, so it turns clockwise.
    const qreal angle = m_spin.currentValue().toReal();
    // Qt counts sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(box, qRound((90 - angle) * 16), -100 * 16);
}

void AppLoading::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_spin.start();
}

void AppLoading::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_spin.stop();
}
