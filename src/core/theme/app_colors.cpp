/*
 * Derives translucent colours from the palette and writes colours in style sheet syntax.
 */
#include "core/theme/app_colors.h"

QColor AppColors::withOpacity(QRgb rgb, qreal opacity)
{
    QColor c = color(rgb);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

QColor AppColors::inkOverlay(Ink ink, bool onAccent)
{
    if (onAccent)
        return withOpacity(white, ink == Ink::hover ? 0.14 : 0.22);
    return withOpacity(primary, ink == Ink::hover ? 0.12 : 0.18);
}

QString AppColors::css(const QColor &color)
{
    // Opaque primary gives "#487397"; at 12 % it gives "rgba(72, 115, 151, 0.120)", since the
    // short form would drop the alpha.
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}
