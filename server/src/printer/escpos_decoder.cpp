/*
 * Walks an ESC/POS byte stream once, front to back, and rebuilds the printed raster as greyscale
 * images. Raster blocks add rows to the current page; a cut, or the end of the stream, turns that
 * page into a ticket and starts an empty one. Feeds and unrecognised bytes only change counters in
 * the result, so they leave no trace in the images.
 */
#include "printer/escpos_decoder.h"

#include <algorithm>

namespace vds {

namespace {

struct Page {
    int widthDots = 0;
    std::vector<QByteArray> rows;  // packed bits, bit 7 leftmost

    QImage toImage() const
    {
        QImage image(widthDots, static_cast<int>(rows.size()), QImage::Format_Grayscale8);
        image.fill(255);
        for (int y = 0; y < image.height(); ++y) {
            const QByteArray &row = rows[static_cast<std::size_t>(y)];
            uchar *line = image.scanLine(y);
            for (int x = 0; x < widthDots; ++x) {
                // Rows keep their own byte length, so one narrower than the page stays white on
                // the right. Dot 10, for example, is byte 1, mask 0x20.
                const qsizetype byteIndex = x / 8;
                if (byteIndex < row.size() && (static_cast<uchar>(row[byteIndex]) & (0x80 >> (x % 8)))) {
                    line[x] = 0;
                }
            }
        }
        return image;
    }
};

}  // namespace

EscPosDecoder::Result EscPosDecoder::decode(const QByteArray &bytes)
{
    Result result;
    Page page;
    const auto finishPage = [&] {
        // A cut with no raster before it yields no ticket, though it still counts in cuts.
        if (!page.rows.empty() && page.widthDots > 0) {
            result.tickets.push_back(page.toImage());
        }
        page = Page{};
    };
    const auto byteAt = [&bytes](qsizetype i) { return static_cast<uchar>(bytes[i]); };
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const uchar b = byteAt(i);
        if (b == 0x1B && i + 1 < size && byteAt(i + 1) == '@') {
            i += 2;
        } else if (b == 0x1B && i + 2 < size && byteAt(i + 1) == 'd') {
            result.feedLines += byteAt(i + 2);
            i += 3;
        } else if (b == 0x1D && i + 1 < size && byteAt(i + 1) == 'V') {
            if (i + 2 >= size) {
                break;
            }
            const uchar mode = byteAt(i + 2);
            // If the feed amount is missing, i passes the end and the loop stops.
            i += (mode == 65 || mode == 66) ? 4 : 3;  // function B carries a feed amount
            ++result.cuts;
            finishPage();
        } else if (b == 0x1D && i + 2 < size && byteAt(i + 1) == 'v' && byteAt(i + 2) == '0') {
            if (i + 8 > size) {
                break;  // header cut short
            }
            // Width and height are little-endian, the width in bytes: 72 and 0 mean 72 bytes, or
            // 576 dots.
            const int widthBytes = byteAt(i + 4) + byteAt(i + 5) * 256;
            const int height = byteAt(i + 6) + byteAt(i + 7) * 256;
            const qsizetype dataSize = static_cast<qsizetype>(widthBytes) * height;
            if (i + 8 + dataSize > size) {
                break;  // data cut short
            }
            // Blocks stacked on one page may differ in width; the widest sets the image width.
            page.widthDots = std::max(page.widthDots, widthBytes * 8);
            for (int row = 0; row < height; ++row) {
                page.rows.push_back(bytes.mid(i + 8 + static_cast<qsizetype>(row) * widthBytes, widthBytes));
            }
            i += 8 + dataSize;
        } else {
            if (b < 0x20 || b >= 0x7F) {
                ++result.unknownBytes;  // printable text is tolerated silently
            }
            ++i;
        }
    }
    finishPage();
    return result;
}

}  // namespace vds
