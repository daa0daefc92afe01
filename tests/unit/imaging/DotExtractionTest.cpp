#include "imaging/DotMatrix.h"
#include "imaging/WorkCanvas.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace {

// A white canvas of the given size with the listed pixels black.
WorkCanvas canvasWith(QSize size, std::initializer_list<QPoint> black = {})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (const QPoint& p : black)
        image.setPixel(p, qRgb(0, 0, 0));
    WorkCanvas canvas;
    EXPECT_TRUE(canvas.setPicture(image));
    return canvas;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}

struct ThresholdCase
{
    int r, g, b;
    int k;
    bool dot;
};

class DotTest : public ::testing::TestWithParam<ThresholdCase>
{
};

TEST_P(DotTest, PixelIsDotExactlyBelowThreshold)
{
    const ThresholdCase c = GetParam();
    QImage image(16, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(c.r, c.g, c.b));
    WorkCanvas canvas;
    ASSERT_TRUE(canvas.setPicture(image));

    const auto matrix = ExtractDots(canvas, DotThreshold::adjusted(c.k));
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->bytes, c.dot ? bytes({0x80, 0x00}) : bytes({0x00, 0x00}));
}

INSTANTIATE_TEST_SUITE_P(Boundary, DotTest,
                         ::testing::Values(
                             // 0xCFFFFF itself is not a dot at k = 0; one step of blue below is.
                             ThresholdCase{255, 255, 207, 0, false}, ThresholdCase{255, 255, 206, 0, true},
                             ThresholdCase{255, 255, 207, 1, true}, ThresholdCase{255, 255, 206, 1, true},
                             // At k = 1 the threshold is 0xD00FFF: 0xD00FFF is not a dot, 0xD00FFE is.
                             ThresholdCase{255, 15, 208, 1, false}, ThresholdCase{254, 15, 208, 1, true},
                             // Blue decides first: pure red and yellow are dots, white never is.
                             ThresholdCase{255, 0, 0, 0, true}, ThresholdCase{255, 255, 0, 0, true},
                             ThresholdCase{255, 255, 255, 500, false}, ThresholdCase{0, 0, 0, -500, true},
                             // Light blue-grey stays background, however light its red and green.
                             ThresholdCase{0, 0, 208, 0, false}));

TEST(DotThreshold, RangeOfTheAdjustment)
{
    EXPECT_EQ(DotThreshold().value(), 0xCFFFFF);
    EXPECT_EQ(DotThreshold::adjusted(0).value(), 13631487);
    EXPECT_EQ(DotThreshold::adjusted(-500).value(), 0xB0BFFF);
    EXPECT_EQ(DotThreshold::adjusted(500).value(), 0xEF3FFF);
    EXPECT_EQ(DotThreshold::adjusted(501).value(), 0xEF3FFF);
}

TEST(WorkCanvas, ColourValueIsBlueGreenRedAndMinusOneOutside)
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0x12, 0x34, 0x56));
    image.setPixel(1, 0, qRgb(0xFF, 0xFF, 0xFF));
    WorkCanvas canvas;
    ASSERT_TRUE(canvas.setPicture(image));
    EXPECT_EQ(canvas.colourValue(0, 0), 0x563412);
    EXPECT_EQ(canvas.colourValue(1, 0), 16777215);
    EXPECT_EQ(canvas.colourValue(2, 0), -1);
    EXPECT_EQ(canvas.colourValue(0, 1), -1);
    EXPECT_EQ(canvas.colourValue(-1, 0), -1);
}

TEST(WorkCanvas, TransparentPartsOfAPictureAreWhite)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(0, 0, 0, 255));
    WorkCanvas canvas;
    ASSERT_TRUE(canvas.setPicture(image));
    EXPECT_EQ(canvas.colourValue(0, 0), 0xFFFFFF);
    EXPECT_EQ(canvas.colourValue(1, 0), 0);
}

TEST(RowPacking, BitsRunLeftToRightAndRowsTopDown)
{
    EXPECT_EQ(ExtractDots(canvasWith({16, 1}, {{0, 0}}), DotThreshold())->bytes, bytes({0x80, 0x00}));

    // 32 x 2: row 0 has x = 7, 8 and 31; row 1 has x = 0 and 17.
    const auto matrix =
        ExtractDots(canvasWith({32, 2}, {{7, 0}, {8, 0}, {31, 0}, {0, 1}, {17, 1}}), DotThreshold());
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->width, 32);
    EXPECT_EQ(matrix->height, 2);
    EXPECT_EQ(matrix->layout, DotLayout::RowPacking);
    EXPECT_EQ(matrix->bytesPerRow(), 4);
    EXPECT_EQ(matrix->bytes, bytes({0x01, 0x80, 0x00, 0x01, 0x80, 0x00, 0x40, 0x00}));
}

TEST(RowPacking, AllWhiteGivesZeroBytesOfTheFullSize)
{
    const auto matrix = ExtractDots(canvasWith({864, 560}), DotThreshold::adjusted(500));
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->bytes, QByteArray(864 * 560 / 8, '\0'));
}

TEST(RowPacking, RefusesWidthNotMultipleOf16)
{
    EXPECT_FALSE(ExtractDots(canvasWith({24, 1}), DotThreshold()));
    EXPECT_FALSE(ExtractDots(canvasWith({100, 3}), DotThreshold()));
}

TEST(CellPacking, OnePixelInTheLastColumnOfRowOne)
{
    const auto matrix = ExtractCells(canvasWith({32, 32}, {{31, 1}}), 32, DotThreshold());
    ASSERT_TRUE(matrix);
    QByteArray expected(128, '\0');
    expected[7] = 0x01;
    EXPECT_EQ(matrix->bytes, expected);
    EXPECT_EQ(matrix->layout, DotLayout::CellPacking);
    EXPECT_EQ(matrix->cellCount(), 1);
}

TEST(CellPacking, CellsFollowEachOtherLeftToRight)
{
    // Two 48-dot cells: (47, 0) is the last bit of cell 0's first row (byte 5); (48, 47) the first bit
    // of cell 1's last row (288 + 47 * 6); (95, 2) the last bit of cell 1's third row (288 + 2 * 6 + 5).
    const auto matrix = ExtractCells(canvasWith({96, 48}, {{47, 0}, {48, 47}, {95, 2}}), 48, DotThreshold());
    ASSERT_TRUE(matrix);
    ASSERT_EQ(matrix->bytes.size(), 576);
    EXPECT_EQ(matrix->cellCount(), 2);
    std::vector<int> set;
    for (int i = 0; i < matrix->bytes.size(); ++i) {
        if (matrix->bytes[i] != 0)
            set.push_back(i);
    }
    EXPECT_EQ(set, (std::vector<int>{5, 305, 570}));
    EXPECT_EQ(matrix->bytes[5], char(0x01));
    EXPECT_EQ(matrix->bytes[305], char(0x01));
    EXPECT_EQ(matrix->bytes[570], char(0x80));
}

TEST(CellPacking, RefusesAStripThatIsNotWholeCells)
{
    EXPECT_FALSE(ExtractCells(canvasWith({32, 31}), 32, DotThreshold()));
    EXPECT_FALSE(ExtractCells(canvasWith({40, 32}), 32, DotThreshold()));
    EXPECT_FALSE(ExtractCells(canvasWith({48, 48}), 32, DotThreshold()));
}

struct WidenCase
{
    QSize before;
    int unit;
    int minHeight;
    QSize after;
};

class WidenTest : public ::testing::TestWithParam<WidenCase>
{
};

TEST_P(WidenTest, AddsWhiteRightAndBelowAndKeepsThePicture)
{
    const WidenCase c = GetParam();
    const QPoint corner(c.before.width() - 1, c.before.height() - 1);
    WorkCanvas canvas = canvasWith(c.before, {{0, 0}, corner});
    WidenCanvas(canvas, c.unit, c.minHeight);
    ASSERT_EQ(canvas.size(), c.after);
    EXPECT_EQ(canvas.colourValue(0, 0), 0);
    EXPECT_EQ(canvas.colourValue(corner.x(), corner.y()), 0);
    for (int x = c.before.width(); x < c.after.width(); ++x)
        EXPECT_EQ(canvas.colourValue(x, 0), 0xFFFFFF) << "column " << x;
    for (int y = c.before.height(); y < c.after.height(); ++y)
        EXPECT_EQ(canvas.colourValue(0, y), 0xFFFFFF) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WidenTest,
    ::testing::Values(WidenCase{{100, 50}, 16, 0, {112, 50}}, WidenCase{{1, 1}, 16, 0, {16, 1}},
                      WidenCase{{112, 3}, 16, 0, {112, 3}}, WidenCase{{100, 40}, 48, 48, {144, 48}},
                      WidenCase{{96, 48}, 48, 48, {96, 48}}, WidenCase{{100, 20}, 32, 32, {128, 32}}));

struct TrimCase
{
    int inkColumn; // -1: only the pixel at column 5 that every case has
    int unit;
    int width;
};

class TrimTest : public ::testing::TestWithParam<TrimCase>
{
};

TEST_P(TrimTest, CutsAfterTheLastBlackColumnRoundedUp)
{
    const TrimCase c = GetParam();
    WorkCanvas canvas = canvasWith({300, 20});
    QImage image = canvas.image();
    if (c.inkColumn >= 0)
        image.setPixel(c.inkColumn, 19, qRgb(0, 0, 0));
    image.setPixel(5, 3, qRgb(0, 0, 0));
    // Grey edge pixels of smoothed text do not count, however far right they lie.
    image.setPixel(250, 10, qRgb(1, 1, 1));
    ASSERT_TRUE(canvas.setPicture(image));

    TrimToInk(canvas, c.unit);
    EXPECT_EQ(canvas.size(), QSize(c.width, 20));
    EXPECT_EQ(canvas.colourValue(5, 3), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimTest,
                         ::testing::Values(TrimCase{31, 16, 32}, TrimCase{32, 16, 48}, TrimCase{100, 16, 112},
                                           TrimCase{-1, 16, 16}, TrimCase{-1, 48, 48}, TrimCase{48, 48, 96},
                                           TrimCase{299, 16, 304}));

TEST(TrimToInk, BlankCanvasBecomesOneUnitWide)
{
    WorkCanvas canvas = canvasWith({7, 10});
    TrimToInk(canvas, 16);
    EXPECT_EQ(canvas.size(), QSize(16, 10));
    EXPECT_EQ(canvas.colourValue(15, 9), 0xFFFFFF);
}

} // namespace

#include "imaging/DotPacker.h"

namespace {

// Every packer variant this machine can run gives the same hand-checked bytes: a 24 x 2 rectangle
// taken at x = 8 out of a 40-pixel-wide picture, so both the left offset and the row stride count.
TEST(DotPacker, EveryVariantPacksTheSameBits)
{
    QImage image(40, 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setPixel(7, 0, qRgb(0, 0, 0));           // left of the rectangle: ignored
    image.setPixel(8, 0, qRgb(0, 0, 0));           // bit 7 of byte 0
    image.setPixel(10, 0, qRgb(255, 255, 206));    // 0xCEFFFF, a dot: bit 5 of byte 0
    image.setPixel(11, 0, qRgb(255, 255, 207));    // 0xCFFFFF, not a dot
    image.setPixel(15, 0, qRgb(0, 0, 0));          // bit 0 of byte 0
    image.setPixel(23, 0, qRgba(255, 0, 0, 0));    // red, whatever its alpha: bit 0 of byte 1
    image.setPixel(24, 1, qRgb(0x80, 0x80, 0x80)); // grey: bit 7 of byte 5
    image.setPixel(31, 1, qRgb(0, 0, 0));          // bit 0 of byte 5
    image.setPixel(32, 1, qRgb(0, 0, 0));          // right of the rectangle: ignored

    const PixelRect rect{image.constBits(), image.bytesPerLine(), 8, 24, 2};
    const QByteArray expected = QByteArray::fromHex("a10100"
                                                    "000081");

    std::vector<std::pair<const char*, PackDots>> packers{{"portable", &packDotsPortable}};
#if defined(CD_HAVE_AVX2_PACKER)
    if (avx2Supported())
        packers.emplace_back("avx2", &packDotsAvx2);
#endif
    packers.emplace_back("chosen", dotPacker());
    for (const auto& [name, pack] : packers) {
        QByteArray out(6, '\x55');
        pack(rect, DotThreshold().value(), out.data());
        EXPECT_EQ(out.toHex(), expected.toHex()) << name;
    }
}

} // namespace
