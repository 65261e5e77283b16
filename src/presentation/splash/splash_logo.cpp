/*
 * Lays a logo picture over a spinner and makes it pulse by redrawing one prerendered pixmap at a
 * changing scale. The animation writes the scale and requests a repaint, and the mark reads scale
 * and pixmap through pointers to SplashLogo's members.
 */
#include "presentation/splash/splash_logo.h"

#include "core/widgets/app_loading.h"
#include "core/widgets/app_logo.h"

#include <QPainter>

namespace {

// Draws the logo picture scaled about its centre, above the spinner.
class ScaledMark : public QWidget
{
public:
    // Both pointers are read again at each paint, so their targets must stay alive and in place as
    // long as the mark can paint.
    ScaledMark(const QPixmap *logo, const qreal *scale, QWidget *parent)
        : QWidget(parent), m_logo(logo), m_scale(scale)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The size is in logical units while the source rectangle below is in pixels. At scale
        // 0.94 a logo 156 wide is drawn 146.64 wide, which leaves 31.68 on either side of the 210
        // square.
        const QSizeF size = QSizeF(m_logo->deviceIndependentSize()) * *m_scale;
        const QRectF target(QPointF(width() - size.width(), height() - size.height()) / 2.0, size);
        painter.drawPixmap(target, *m_logo, QRectF(m_logo->rect()));
    }

private:
    const QPixmap *m_logo;
    const qreal *m_scale;
};

} // namespace

SplashLogo::SplashLogo(QWidget *parent)
    : QWidget(parent), m_spinner(new AppLoading(spinnerSize, this))
{
    setObjectName(QStringLiteral("splashLogo"));
    setFixedSize(side, side);
    m_spinner->setObjectName(QStringLiteral("splashSpinner"));
    m_spinner->move((side - spinnerSize) / 2, (side - spinnerSize) / 2);

    // Our mark, rendered once at full size (and at the screen's pixel density) and scaled while pulsing.
    AppLogo logo(logoWidth);
    // grab paints the widget into a pixmap without showing it, so the temporary logo is no longer
    // needed after the constructor.
    m_logo = logo.grab();
    m_mark = new ScaledMark(&m_logo, &m_scale, this);
    m_mark->setGeometry(rect());
    m_mark->raise();

    m_pulse.setStartValue(minScale);
    m_pulse.setEndValue(1.0);
    m_pulse.setDuration(pulseMs);
    m_pulse.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        m_mark->update();
    });
    // Out and back, again and again.
    connect(&m_pulse, &QVariantAnimation::finished, this, [this] {
        // A backward run starts from the end value, so each leg continues where the last one
        // stopped, without a jump: 0.94 to 1.0, then 1.0 to 0.94.
        m_pulse.setDirection(m_pulse.direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                : QAbstractAnimation::Forward);
        m_pulse.start();
    });
    m_pulse.start();
}
