#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Byte builders for network thermal printers (203 dots per inch): the raster bit-image command
// (GS v 0) in bands of at most 256 rows, and a job of initialise, image, feed and cut per copy.
class ThermalRaster
{
public:
    // Printable dots across paper `paperWidthMm` wide (80 mm when below 1): a multiple of 8, at least 8.
    static int dotWidth(int paperWidthMm);

    // Whether the RGBA pixel at byte `offset` prints black: alpha above 32 and integer luminance
    // (30 R + 59 G + 11 B) / 100 below 180. A pixel outside the buffer does not print.
    static bool isPrinted(QByteArrayView rgba, qsizetype offset);

    // Rows top to bottom, 4 bytes per pixel. No bytes when a side is below 1 or the buffer is short.
    static QByteArray imageCommands(int height, QByteArrayView rgba, int width);

    // Every copy (at least one) in one byte string.
    static QByteArray job(int copies, QByteArrayView imageCommands);
};
