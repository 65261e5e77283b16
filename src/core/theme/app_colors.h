#pragma once

#include <QColor>

// The palette with meaning. Every widget takes its colours from here, never from literals of its own.
class AppColors
{
public:
    static constexpr QRgb primary = 0xFF487397;
    static constexpr QRgb warning = 0xFFF59E0B;
    static constexpr QRgb error = 0xFFEF4444;
    static constexpr QRgb errorStrong = 0xFFDC2626;
    static constexpr QRgb success = 0xFF16A34A;
    static constexpr QRgb textMain = 0xFF101010;
    static constexpr QRgb textSecondary = 0xFF6B6B6B;
    static constexpr QRgb border = 0xFFE0E0E0;
    static constexpr QRgb white = 0xFFFFFFFF;
    // Text of outlined buttons.
    static constexpr QRgb textOnOutlined = 0xFF252525;
    // The pale track behind a spinner's arc.
    static constexpr QRgb spinnerTrack = 0xFFE6EEF2;

    static QColor color(QRgb rgb) { return QColor::fromRgba(rgb); }
    static QColor withOpacity(QRgb rgb, qreal opacity);

    // Hover border of order-screen tiles: primary at 55 %.
    static QColor orderHoverBorder() { return withOpacity(primary, 0.55); }

    enum class Ink { hover, pressed };
    // Tint of tappable surfaces: primary at 12 % / 18 %; on an accent-coloured surface white at 14 % / 22 %.
    static QColor inkOverlay(Ink ink, bool onAccent = false);

    // The barrier behind a blocking notice: black at 45 %.
    static QColor barrier() { return withOpacity(0xFF000000, 0.45); }

    // "#RRGGBB" or "rgba(r, g, b, a)" for style sheets.
    static QString css(const QColor &color);
    static QString css(QRgb rgb) { return css(color(rgb)); }
};
