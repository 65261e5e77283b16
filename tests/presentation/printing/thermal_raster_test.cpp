/*
 * Pins down the bytes that ThermalRaster produces, from paper width to finished print job. Pixels
 * go in as RGBA, four bytes each, and come out as one bit per dot, in bands that each start with
 * an eight-byte header. Small pictures of known colours let the expected bytes be worked out by
 * hand, and sizes that do not fit the buffer have to give an empty result.
 */
#include "presentation/order/printing/thermal_raster.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Takes int so that values above 127 can be written plainly; the cast keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out.append(static_cast<char>(value));
    return out;
}

// width × height pixels of one colour.
QByteArray solid(int width, int height, std::initializer_list<int> rgba)
{
    QByteArray pixel = bytes(rgba);
    return pixel.repeated(qsizetype(width) * height);
}

const std::initializer_list<int> black{0, 0, 0, 255};
const std::initializer_list<int> white{255, 255, 255, 255};

TEST(ThermalRasterTest, DotWidthAt203DotsPerInchInWholeBytes)
{
    // The expected values fit rounding to whole dots and then going down to a multiple of 8: 80 mm
    // is 639.4 dots, so 639 and then 632, while 58 mm is 463.5, which rounds to 464 and stays.
    // Zero and negative widths give the 80 mm result.
    const std::pair<int, int> cases[] = {
        {80, 632}, {72, 568}, {58, 464}, {0, 632}, {-3, 632}, {1, 8}, {2, 16}, {3, 24}, {112, 888},
    };
    for (const auto &[mm, dots] : cases)
        EXPECT_EQ(ThermalRaster::dotWidth(mm), dots) << mm << " mm";
}

TEST(ThermalRasterTest, PixelRuleOnAlphaAndIntegerLuminance)
{
    struct Case
    {
        std::initializer_list<int> rgba;
        bool printed;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, false},         // transparent black is paper
        {{0, 0, 0, 32}, false},        // alpha must be above 32
        {{0, 0, 0, 33}, true},
        {{128, 128, 128, 255}, true},  // mid grey
        {{200, 200, 200, 255}, false},
        {{179, 179, 179, 255}, true},  // luminance 179
        {{180, 180, 180, 255}, false}, // luminance 180
        {{255, 0, 0, 255}, true},      // red: (30 × 255) / 100 = 76
        {{0, 255, 255, 255}, true},    // cyan: 17850 / 100 = 178
        {{4, 255, 255, 255}, true},    // 17970 / 100 = 179: integer division
        {{5, 255, 255, 255}, false},   // 18000 / 100 = 180
        {{100, 255, 255, 255}, false}, // 20850 / 100 = 208
    };
    for (const Case &c : cases) {
        const QByteArray pixel = bytes(c.rgba);
        // char may be signed, so without the mask 255 would be shown as -1.
        const int r = pixel[0] & 0xff, g = pixel[1] & 0xff, b = pixel[2] & 0xff;
        EXPECT_EQ(ThermalRaster::isPrinted(pixel, 0), c.printed) << r << ',' << g << ',' << b << ',' << (pixel[3] & 0xff);
        // The same pixel through the command builder: the leftmost pixel is bit 7.
        const QByteArray commands = ThermalRaster::imageCommands(1, pixel, 1);
        ASSERT_EQ(commands.size(), 9);
        EXPECT_EQ(static_cast<unsigned char>(commands[8]), c.printed ? 0x80 : 0x00);
    }
    EXPECT_FALSE(ThermalRaster::isPrinted(bytes(black), 1)); // bytes beyond the buffer
    EXPECT_FALSE(ThermalRaster::isPrinted(bytes(black), -4));
}

TEST(ThermalRasterTest, TallImagesSplitIntoBandsOf256Rows)
{
    const QByteArray commands = ThermalRaster::imageCommands(300, solid(8, 300, black), 8);
    // One byte per row: 256 rows follow the first header, the remaining 44 the second.
    ASSERT_EQ(commands.size(), 8 + 256 + 8 + 44);
    // The last four header bytes are the row width in bytes and the row count, low byte first: 1,
    // 0 is one byte and 0, 1 is 256 rows.
    EXPECT_EQ(commands.left(8), bytes({29, 118, 48, 0, 1, 0, 0, 1}));
    EXPECT_EQ(commands.mid(8, 256), QByteArray(256, '\xff'));
    EXPECT_EQ(commands.mid(264, 8), bytes({29, 118, 48, 0, 1, 0, 44, 0}));
    EXPECT_EQ(commands.mid(272), QByteArray(44, '\xff'));

    // Exactly 256 rows stay one band; row width 257 bytes is written low byte first.
    const QByteArray wide = ThermalRaster::imageCommands(256, solid(2049, 256, white), 2049);
    // 2049 pixels need 257 bytes, which is 1 + 1 × 256 and so written 1, 1.
    EXPECT_EQ(wide.left(8), bytes({29, 118, 48, 0, 1, 1, 0, 1}));
    EXPECT_EQ(wide.size(), 8 + 257 * 256);
}

TEST(ThermalRasterTest, RowsPackLeftmostPixelFirstAndPadWithZeros)
{
    // Width 10: two bytes per row; the last six bits of the second byte are padding.
    EXPECT_EQ(ThermalRaster::imageCommands(1, solid(10, 1, black), 10).mid(8), bytes({0xff, 0xc0}));
    EXPECT_EQ(ThermalRaster::imageCommands(1, solid(10, 1, black), 10).left(8), bytes({29, 118, 48, 0, 2, 0, 1, 0}));

    // Alternating black and white from the left, then a second row that is only the last pixel black.
    QByteArray rows;
    for (int x = 0; x < 8; ++x)
        rows += bytes(x % 2 == 0 ? black : white);
    for (int x = 0; x < 8; ++x)
        rows += bytes(x == 7 ? black : white);
    // The rows are 10101010, which is 0xaa, and 00000001.
    EXPECT_EQ(ThermalRaster::imageCommands(2, rows, 8).mid(8), bytes({0xaa, 0x01}));
}

TEST(ThermalRasterTest, NothingForEmptySidesOrAShortBuffer)
{
    EXPECT_TRUE(ThermalRaster::imageCommands(0, solid(4, 1, black), 4).isEmpty());
    EXPECT_TRUE(ThermalRaster::imageCommands(1, solid(4, 1, black), 0).isEmpty());
    // A 4 × 2 image needs 32 bytes; one missing byte is enough to give nothing.
    EXPECT_TRUE(ThermalRaster::imageCommands(2, solid(4, 2, black).chopped(1), 4).isEmpty());
    EXPECT_TRUE(ThermalRaster::imageCommands(-1, QByteArray(), -1).isEmpty());
}

TEST(ThermalRasterTest, JobRepeatsInitialiseImageFeedAndCutPerCopy)
{
    const QByteArray image = bytes({29, 118, 48, 0, 1, 0, 1, 0, 0x81});
    // One copy is 27, 64 to initialise, then the image, then 27, 100, 3 to feed and 29, 86, 66, 0
    // to cut.
    const QByteArray one = bytes({27, 64}).append(image).append(bytes({27, 100, 3, 29, 86, 66, 0}));
    // Zero and negative counts still give one copy.
    const std::pair<int, int> cases[] = {{1, 1}, {3, 3}, {0, 1}, {-2, 1}};
    for (const auto &[copies, times] : cases)
        EXPECT_EQ(ThermalRaster::job(copies, image), one.repeated(times)) << copies << " copies";
}

} // namespace
