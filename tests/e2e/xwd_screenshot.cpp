/*
 * Turns the screen dump that Xvfb keeps on disk into a QImage. The header is read as 32-bit words
 * in the byte order found from its version word; it then yields the pixel offset, the row stride,
 * the pixel byte order and the colour masks. An input that fails a check gives a null image.
 */
#include "xwd_screenshot.h"

#include <QFile>
#include <QtEndian>


namespace {

// Positions of the 32-bit header fields used here.
enum Field {
    // Word indexes, not byte offsets: bytesPerLine = 12 is read at byte 48.
    headerSize = 0,
    fileVersion = 1,
    pixmapFormat = 2,
    pixmapDepth = 3,
    pixmapWidth = 4,
    pixmapHeight = 5,
    byteOrder = 7,
    bitsPerPixel = 11,
    bytesPerLine = 12,
    redMask = 14,
    greenMask = 15,
    blueMask = 16,
    ncolors = 19,
};

constexpr quint32 xwdFileVersion = 7;
constexpr quint32 zPixmap = 2;
constexpr int xwdColorSize = 12;

} // namespace

QImage readXvfbScreen(const QString &fbdir, int screen)
{
    QFile file(fbdir + QStringLiteral("/Xvfb_screen") + QString::number(screen));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    // The highest index used is 19, whose word ends at byte 80, so the header reads below stay
    // inside the data.
    if (data.size() < 100)
        return {};
    // The header's byte order is the writer's: take the one that gives the known file version.
    const auto *raw = reinterpret_cast<const uchar *>(data.constData());
    const bool bigEndian = qFromBigEndian<quint32>(raw + 4) == xwdFileVersion;
    auto field = [&](int index) {
        return bigEndian ? qFromBigEndian<quint32>(raw + 4 * index) : qFromLittleEndian<quint32>(raw + 4 * index);
    };
    if (field(fileVersion) != xwdFileVersion || field(pixmapFormat) != zPixmap || field(bitsPerPixel) != 32
        || field(pixmapDepth) < 24)
        return {};
    // Pixels start after the header and the colour table: a 160-byte header with 256 colours gives
    // 160 + 256 * 12 = 3232.
    const qsizetype offset = qsizetype(field(headerSize)) + qsizetype(field(ncolors)) * xwdColorSize;
    const int width = int(field(pixmapWidth));
    const int height = int(field(pixmapHeight));
    const qsizetype stride = qsizetype(field(bytesPerLine));
    const bool pixelsLsbFirst = field(byteOrder) == 0;
    const quint32 masks[3] = {field(redMask), field(greenMask), field(blueMask)};
    if (offset + stride * height > data.size())
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar *line = raw + offset + stride * y;
        auto *target = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uchar *p = line + 4 * x;
            // Pixel byte order: 0 = least significant byte first.
            const quint32 value = pixelsLsbFirst ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
            // Moves the masked bits down to bit 0: mask 0x00FF00 on 0x487397 shifts by 8 and gives
            // 0x73. A zero mask returns early, since the loop would find no set bit to stop at.
            auto channel = [value](quint32 mask) {
                if (mask == 0)
                    return 0;
                int shift = 0;
                while (((mask >> shift) & 1U) == 0)
                    ++shift;
                return int((value & mask) >> shift);
            };
            target[x] = qRgb(channel(masks[0]), channel(masks[1]), channel(masks[2]));
        }
    }
    return image;
}
