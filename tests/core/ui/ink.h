#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

#include <algorithm>
#include <cstdlib>

// Where painted pixels land in a picture, for tests of hand-painted widgets in both directions.
namespace uitest {

struct InkSpan
{
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;

    bool empty() const { return left < 0; }
    int width() const { return empty() ? 0 : right - left + 1; }
    void add(int x, int y)
    {
        if (empty()) {
            left = right = x;
            top = bottom = y;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// A pixel is ink when it differs from the background by more than antialiasing noise.
inline bool isInk(QRgb pixel, QRgb background, int tolerance = 40)
{
    return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background))
        + std::abs(qBlue(pixel) - qBlue(background))
        > tolerance;
}

// The extent of all ink inside `area`.
inline InkSpan inkIn(const QImage &image, const QRect &area, QRgb background = 0xFFFFFFFF)
{
    InkSpan span;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (isInk(image.pixel(x, y), background))
                span.add(x, y);
        }
    }
    return span;
}

// Runs of rows inside `area` that hold ink, top to bottom, each with its own extent.
inline QList<InkSpan> inkBands(const QImage &image, const QRect &area, QRgb background = 0xFFFFFFFF)
{
    QList<InkSpan> bands;
    const QRect clipped = area.intersected(image.rect());
    bool inBand = false;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const InkSpan row = inkIn(image, QRect(clipped.left(), y, clipped.width(), 1), background);
        if (row.empty()) {
            inBand = false;
            continue;
        }
        if (!inBand) {
            bands.append(row);
            inBand = true;
        } else {
            InkSpan &band = bands.last();
            band.add(row.left, y);
            band.add(row.right, y);
        }
    }
    return bands;
}

} // namespace uitest
