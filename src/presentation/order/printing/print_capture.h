#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <optional>

// A rendered document as it travels to a printer: encoded as PNG, then decoded at the printer's
// width into raw pixels. A document drawn in this process skips the PNG round trip (it is lossless,
// so the pixels are the same).
class PrintCapture
{
public:
    struct Rgba
    {
        int width = 0;
        int height = 0;
        QImage image; // holds the pixels

        // 4 bytes per pixel (red, green, blue, alpha), rows top to bottom, no padding.
        QByteArrayView pixels() const;
    };

    // Empty for an empty image or when encoding fails.
    static QByteArray toPng(const QImage &image);
    // The PNG scaled to `width` pixels across, the height in proportion; none when it cannot be read.
    static std::optional<Rgba> scaledRgba(const QByteArray &png, int width);
    static std::optional<Rgba> scaledRgba(const QImage &image, int width);
    // The raster commands of the PNG for paper `paperWidthMm` wide; no bytes when it cannot be read.
    static QByteArray rasterCommands(const QByteArray &png, int paperWidthMm);
    static QByteArray rasterCommands(const QImage &image, int paperWidthMm);
};
