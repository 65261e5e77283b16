#include "presentation/order/printing/print_capture.h"

#include "presentation/order/printing/thermal_raster.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

namespace {
// Quality 100 stores the rows uncompressed: the PNG is read back at once in the same process, so
// encoding time counts and size hardly does.
constexpr int pngQuality = 100;
} // namespace

QByteArray PrintCapture::toPng(const QImage &image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", pngQuality))
        return {};
    return png;
}

QByteArrayView PrintCapture::Rgba::pixels() const
{
    return QByteArrayView(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
}

std::optional<PrintCapture::Rgba> PrintCapture::scaledRgba(const QByteArray &png, int width)
{
    QImage decoded;
    if (!decoded.loadFromData(png, "PNG"))
        return std::nullopt;
    return scaledRgba(decoded, width);
}

std::optional<PrintCapture::Rgba> PrintCapture::scaledRgba(const QImage &image, int width)
{
    if (width < 1 || image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    const int height = std::max(1, static_cast<int>(std::lround(double(image.height()) * width / image.width())));
    // Converted before scaling, where it is cheaper: smooth scaling keeps this byte order, and its
    // fourth byte is an opaque alpha. Four bytes per pixel keep the rows free of padding.
    const QImage source = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGBA8888)
                                                  : image.convertToFormat(QImage::Format_RGBX8888);
    QImage scaled = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return std::nullopt;
    if (scaled.format() != QImage::Format_RGBX8888 && scaled.format() != QImage::Format_RGBA8888)
        scaled = scaled.convertToFormat(QImage::Format_RGBA8888);
    return Rgba{width, height, std::move(scaled)};
}

namespace {

QByteArray commandsOf(const std::optional<PrintCapture::Rgba> &rgba)
{
    if (!rgba)
        return {};
    return ThermalRaster::imageCommands(rgba->height, rgba->pixels(), rgba->width);
}

} // namespace

QByteArray PrintCapture::rasterCommands(const QByteArray &png, int paperWidthMm)
{
    return commandsOf(scaledRgba(png, ThermalRaster::dotWidth(paperWidthMm)));
}

QByteArray PrintCapture::rasterCommands(const QImage &image, int paperWidthMm)
{
    return commandsOf(scaledRgba(image, ThermalRaster::dotWidth(paperWidthMm)));
}
