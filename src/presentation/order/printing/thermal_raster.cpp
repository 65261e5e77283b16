/*
 * Turns an RGBA picture into the bytes a thermal printer prints. dotWidth gives the printable
 * width, imageCommands packs the pixels into bands of one bit per dot, and job wraps those bytes
 * in the start and cut commands for the wanted copies. isPrinted and imageCommands share
 * darkPixel, so both agree on what prints black.
 */
#include "presentation/order/printing/thermal_raster.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr int dotsPerInch = 203;
constexpr int maxBandRows = 256;

void appendBytes(QByteArray &out, std::initializer_list<int> bytes)
{
    for (const int byte : bytes)
        out.append(static_cast<char>(byte));
}

// Black when alpha is above 32 and the integer luminance (30 R + 59 G + 11 B) / 100 is below 180;
// for a sum of non-negative terms, sum / 100 < 180 is sum < 18000.
inline bool darkPixel(const unsigned char *rgba)
{
    return rgba[3] > 32 && 30 * rgba[0] + 59 * rgba[1] + 11 * rgba[2] < 180 * 100;
}

} // namespace

int ThermalRaster::dotWidth(int paperWidthMm)
{
    const int mm = paperWidthMm < 1 ? 80 : paperWidthMm;
    // 80 mm gives 639.37, rounded to 639 dots and cut to 632, a whole number of bytes.
    const long dots = std::lround(mm / 25.4 * dotsPerInch);
    return static_cast<int>(std::max(8L, dots - dots % 8));
}

bool ThermalRaster::isPrinted(QByteArrayView rgba, qsizetype offset)
{
    // darkPixel reads four bytes without a check, so the bounds are tested here.
    if (offset < 0 || offset + 4 > rgba.size())
        return false;
    return darkPixel(reinterpret_cast<const unsigned char *>(rgba.data()) + offset);
}

QByteArray ThermalRaster::imageCommands(int height, QByteArrayView rgba, int width)
{
    if (width < 1 || height < 1 || rgba.size() < qsizetype(width) * height * 4)
        return {};
    const int rowBytes = (width + 7) / 8;
    const int bands = (height + maxBandRows - 1) / maxBandRows;
    // The buffer starts uninitialized, so its size must match what the loops write: 600 rows of
    // 632 dots make 3 bands and 79 * 600 + 3 * 8 = 47424 bytes.
    QByteArray out(qsizetype(rowBytes) * height + qsizetype(bands) * 8, Qt::Uninitialized);
    auto *cursor = reinterpret_cast<unsigned char *>(out.data());
    const auto *pixels = reinterpret_cast<const unsigned char *>(rgba.data());
    for (int bandTop = 0; bandTop < height; bandTop += maxBandRows) {
        const int rows = std::min(maxBandRows, height - bandTop);
        for (const int byte : {29, 118, 48, 0, rowBytes % 256, rowBytes / 256 % 256, rows % 256, rows / 256 % 256})
            *cursor++ = static_cast<unsigned char>(byte);
        for (int y = bandTop; y < bandTop + rows; ++y) {
            const unsigned char *row = pixels + qsizetype(y) * width * 4;
            for (int x0 = 0; x0 < width; x0 += 8) {
                const int count = std::min(8, width - x0);
                // The leftmost dot is the highest bit. A width of 10 leaves 2 dots for the second
                // byte, whose other 6 bits stay white.
                unsigned bits = 0;
                for (int bit = 0; bit < count; ++bit) {
                    if (darkPixel(row + qsizetype(x0 + bit) * 4)) // the buffer size was checked above
                        bits |= 0x80u >> bit;
                }
                *cursor++ = static_cast<unsigned char>(bits);
            }
        }
    }
    return out;
}

QByteArray ThermalRaster::job(int copies, QByteArrayView imageCommands)
{
    const int count = std::max(1, copies);
    QByteArray out;
    // 9 is the 2 bytes before the image plus the 7 after it.
    out.reserve((imageCommands.size() + 9) * count);
    for (int copy = 0; copy < count; ++copy) {
        appendBytes(out, {27, 64});
        out.append(imageCommands);
        appendBytes(out, {27, 100, 3, 29, 86, 66, 0});
    }
    return out;
}
