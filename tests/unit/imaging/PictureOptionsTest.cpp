// The operator's picture options: dithering, the threshold's ends, inversion, scaling to fit, and
// the settings line they are kept in. With every option off the dots are the plain extraction's.
#include "imaging/PictureOptions.h"
#include "common/NotePrompter.h"
#include "imaging/DotMatrix.h"
#include "imaging/ImageUse.h"
#include "imaging/WorkCanvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>

#include <vector>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}

// The 4 x 4 grey ramp: 0, 17, 34, ... 255, row by row.
WorkCanvas greyRamp()
{
    QImage image(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int v = 17 * (4 * y + x);
            image.setPixel(x, y, qRgb(v, v, v));
        }
    WorkCanvas canvas;
    EXPECT_TRUE(canvas.setPicture(image));
    return canvas;
}

// Each row of a 4-dot-wide picture, widened to 16 dots: its four dots in the top bits of the first byte.
QByteArray rowsOf(std::initializer_list<int> firstBytes)
{
    QByteArray result;
    for (int b : firstBytes)
        result += bytes({b, 0x00});
    return result;
}

struct DitherCase
{
    const char* name;
    Dithering dithering;
    int k;
    QByteArray expected;
};

class DitherTest : public ::testing::TestWithParam<DitherCase>
{
};

// Worked by hand from the kernels, rows left to right with each share rounded toward zero.
// Floyd-Steinberg at k = 0 (level 128), first row: 0 and 17 are dots; 17's error puts 7 on 34, which
// is a dot at 41 and puts 17 on 51, a dot at 68. Second row: 68 + 3 = 71 is a dot and passes 31 on;
// 85 + 5 + 7 + 31 = 128 is not below 128: white, and -127 goes on (-55 to the right, so 102 + 1 + 12
// + 12 - 55 = 72 is a dot again).
TEST_P(DitherTest, GreyRampGivesTheHandCheckedDots)
{
    const DitherCase c = GetParam();
    WorkCanvas canvas = greyRamp();
    PictureOptions options;
    options.dithering = c.dithering;
    options.thresholdAdjustment = c.k;
    NotePrompter notes;
    const std::optional<DotMatrix> dots = prepareDots(notes, canvas, ImageUse::StaticPicture, options);
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->width, 16);
    EXPECT_EQ(dots->height, 4);
    EXPECT_EQ(dots->bytes.toHex(' '), c.expected.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Ramp, DitherTest,
    ::testing::Values(
        DitherCase{"FloydSteinberg", Dithering::FloydSteinberg, 0, rowsOf({0xF0, 0xA0, 0x40, 0x00})},
        DitherCase{"Atkinson", Dithering::Atkinson, 0, rowsOf({0xF0, 0xD0, 0x00, 0x00})},
        // Level 78: fewer dots; level 178: more.
        DitherCase{"FloydSteinbergLow", Dithering::FloydSteinberg, -200, rowsOf({0xF0, 0xA0, 0x00, 0x40})},
        DitherCase{"AtkinsonLow", Dithering::Atkinson, -200, rowsOf({0xF0, 0x80, 0x00, 0x00})},
        DitherCase{"FloydSteinbergHigh", Dithering::FloydSteinberg, 200, rowsOf({0xF0, 0xD0, 0x40, 0x00})},
        DitherCase{"AtkinsonHigh", Dithering::Atkinson, 200, rowsOf({0xF0, 0xF0, 0x80, 0x00})}),
    [](const auto& info) { return std::string(info.param.name); });

// A row of grey levels at the slider position k: which are dots with the devices' threshold.
struct SliderCase
{
    int k;
    int lastDotLevel; // the lightest grey that is still a dot
};

class SliderEndTest : public ::testing::TestWithParam<SliderCase>
{
};

TEST_P(SliderEndTest, SliderEndsMoveTheThreshold)
{
    const SliderCase c = GetParam();
    const std::vector<int> levels{0, 3, 4, 176, 177, 207, 208, 238, 239, 252, 253, 255, 255, 255, 255, 255};
    QImage image(16, 1, QImage::Format_RGB32);
    for (int x = 0; x < 16; ++x)
        image.setPixel(x, 0, qRgb(levels[size_t(x)], levels[size_t(x)], levels[size_t(x)]));
    WorkCanvas canvas;
    ASSERT_TRUE(canvas.setPicture(image));
    PictureOptions options;
    options.thresholdAdjustment = c.k;
    const std::optional<DotMatrix> dots = ExtractDots(canvas, options, 16);
    ASSERT_TRUE(dots);
    const int bits = (quint8(dots->bytes[0]) << 8) | quint8(dots->bytes[1]);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ((bits >> (15 - x)) & 1, levels[size_t(x)] <= c.lastDotLevel ? 1 : 0)
            << "grey " << levels[size_t(x)];
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SliderEndTest,
    ::testing::Values(
        // The devices' threshold 0xCFFFFF + k x 0x1000 on grey v (0xvvvvvv): k = 0 takes in up to 207,
        // -500 (0xB0BFFF) up to 176, 500 (0xEF3FFF) up to 238. Beyond the ends the slider stays at them.
        SliderCase{0, 207}, SliderCase{-500, 176}, SliderCase{500, 238}, SliderCase{-900, 176},
        SliderCase{900, 238}));

// A lone pixel gets no error from anywhere: dithered, it is a dot exactly when its grey is below the
// level, 128 + k / 4: 3 at the slider's bottom end, 253 at its top end.
struct LevelCase
{
    Dithering dithering;
    int k;
    int grey;
    bool dot;
};

class DitherLevelEndTest : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(DitherLevelEndTest, LonePixelMeetsTheLevel)
{
    const LevelCase c = GetParam();
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(qRgb(c.grey, c.grey, c.grey));
    WorkCanvas canvas;
    ASSERT_TRUE(canvas.setPicture(image));
    PictureOptions options;
    options.thresholdAdjustment = c.k;
    options.dithering = c.dithering;
    NotePrompter notes;
    const std::optional<DotMatrix> dots = prepareDots(notes, canvas, ImageUse::StaticPicture, options);
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->bytes, c.dot ? bytes({0x80, 0x00}) : bytes({0x00, 0x00}));
}

INSTANTIATE_TEST_SUITE_P(Ends, DitherLevelEndTest,
                         ::testing::Values(LevelCase{Dithering::FloydSteinberg, -500, 2, true},
                                           LevelCase{Dithering::FloydSteinberg, -500, 3, false},
                                           LevelCase{Dithering::Atkinson, -500, 2, true},
                                           LevelCase{Dithering::Atkinson, -500, 3, false},
                                           LevelCase{Dithering::FloydSteinberg, 500, 252, true},
                                           LevelCase{Dithering::FloydSteinberg, 500, 253, false},
                                           LevelCase{Dithering::Atkinson, 500, 252, true},
                                           LevelCase{Dithering::Atkinson, 500, 253, false},
                                           LevelCase{Dithering::Atkinson, 0, 127, true},
                                           LevelCase{Dithering::Atkinson, 0, 128, false}));

TEST(DitherLevel, FollowsTheSlider)
{
    for (auto [k, level] : {std::pair{-500, 3}, {-1, 128}, {0, 128}, {4, 129}, {500, 253}, {800, 253}}) {
        PictureOptions options;
        options.thresholdAdjustment = k;
        EXPECT_EQ(options.ditherLevel(), level) << "k " << k;
    }
}

TEST(DitherLevel, WhiteAtTheTopEndAndBlackAtTheBottomEndStayPure)
{
    for (Dithering d : {Dithering::FloydSteinberg, Dithering::Atkinson}) {
        for (auto [grey, k, dot] : {std::tuple{255, 500, 0}, {0, -500, 1}}) {
            QImage image(16, 3, QImage::Format_RGB32);
            image.fill(qRgb(grey, grey, grey));
            WorkCanvas canvas;
            ASSERT_TRUE(canvas.setPicture(image));
            PictureOptions options;
            options.thresholdAdjustment = k;
            options.dithering = d;
            const std::optional<DotMatrix> dots = ExtractDots(canvas, options, 16);
            ASSERT_TRUE(dots);
            EXPECT_EQ(dots->bytes, QByteArray(6, dot ? char(0xFF) : char(0x00)));
        }
    }
}

// Random pixels: with no dithering and no inversion the options change nothing in the bytes.
TEST(PlainOptions, GiveThePlainExtractionBytes)
{
    QImage image(864, 40, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    for (int k : {-500, 0, 123, 500}) {
        WorkCanvas canvas;
        ASSERT_TRUE(canvas.setPicture(image));
        PictureOptions options;
        options.thresholdAdjustment = k;
        ASSERT_TRUE(options.isPlain());
        const auto plain = ExtractDots(canvas, DotThreshold::adjusted(k));
        const auto chosen = ExtractDots(canvas, options, canvas.width());
        ASSERT_TRUE(plain && chosen);
        EXPECT_EQ(plain->bytes, chosen->bytes) << "k " << k;

        WorkCanvas a;
        WorkCanvas b;
        ASSERT_TRUE(a.setPicture(image) && b.setPicture(image));
        NotePrompter notes;
        const auto before = prepareDots(notes, a, ImageUse::StaticPicture, DotThreshold::adjusted(k));
        const auto after = prepareDots(notes, b, ImageUse::StaticPicture, options);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(before->bytes, after->bytes);
    }
}

// A white picture 10 dots wide and its black twin, widened to 16: inverted, only the picture's own
// ten columns swap; the six columns of widening stay without dots.
TEST(Invert, SwapsThePictureButNotItsWidening)
{
    struct Case
    {
        QRgb colour;
        Dithering dithering;
        QByteArray row;
    };
    for (const Case& c : {Case{qRgb(255, 255, 255), Dithering::None, bytes({0xFF, 0xC0})},
                          Case{qRgb(0, 0, 0), Dithering::None, bytes({0x00, 0x00})},
                          Case{qRgb(255, 255, 255), Dithering::FloydSteinberg, bytes({0xFF, 0xC0})},
                          Case{qRgb(0, 0, 0), Dithering::Atkinson, bytes({0x00, 0x00})}}) {
        QImage image(10, 2, QImage::Format_RGB32);
        image.fill(c.colour);
        WorkCanvas canvas;
        ASSERT_TRUE(canvas.setPicture(image));
        PictureOptions options;
        options.invert = true;
        options.dithering = c.dithering;
        NotePrompter notes;
        const std::optional<DotMatrix> dots = prepareDots(notes, canvas, ImageUse::SendPicture, options);
        ASSERT_TRUE(dots);
        EXPECT_EQ(dots->width, 16);
        EXPECT_EQ(dots->bytes.toHex(' '), (c.row + c.row).toHex(' '));
    }
}

struct FitCase
{
    ImageUse use;
    QSize size;
    QSize fitted;
};

class FitTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(FitTest, LargestSizeWithinTheLimitsKeepingTheAspect)
{
    const FitCase c = GetParam();
    EXPECT_EQ(fittedSize(c.use, c.size), c.fitted);
    EXPECT_EQ(exceededLimit(c.use, c.fitted, {LimitCheck::Width, LimitCheck::Height, LimitCheck::Pixels}),
              nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FitTest,
    ::testing::Values(
        // Within the limits: untouched.
        FitCase{ImageUse::StaticPicture, QSize(800, 560), QSize(800, 560)},
        FitCase{ImageUse::SendPicture, QSize(16, 480), QSize(16, 480)},
        // Twice too wide: the width decides (1728 / 2 = 864, 700 / 2 = 350).
        FitCase{ImageUse::StaticPicture, QSize(1728, 700), QSize(864, 350)},
        // Too high: 560 / 1120 halves it.
        FitCase{ImageUse::StaticPicture, QSize(400, 1120), QSize(200, 560)},
        // 864 x 560 is within width and height but over 464,000 pixels: scale sqrt(464000 / 483840).
        FitCase{ImageUse::StaticPicture, QSize(864, 560), QSize(846, 548)},
        // The send panel's picture: 768 x 480 and 133,120 pixels; 4:3 at 133,120 is about 421 x 316.
        FitCase{ImageUse::SendPicture, QSize(1600, 1200), QSize(421, 315)}));

TEST(ScaleToFit, TheDownloadTakesTheFittedPictureInsteadOfRefusing)
{
    QImage image(1728, 700, QImage::Format_RGB32);
    image.fill(Qt::black);
    WorkCanvas refused;
    WorkCanvas fitted;
    ASSERT_TRUE(refused.setPicture(image) && fitted.setPicture(image));
    NotePrompter notes;
    EXPECT_FALSE(prepareDots(notes, refused, ImageUse::StaticPicture, PictureOptions{}));
    EXPECT_EQ(notes.note(), QStringLiteral("图片的宽度不能大于864像素"));

    PictureOptions options;
    options.scaleToFit = true;
    const std::optional<DotMatrix> dots = prepareDots(notes, fitted, ImageUse::StaticPicture, options);
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->width, 864);
    EXPECT_EQ(dots->height, 350);
    EXPECT_EQ(dots->bytes, QByteArray(864 / 8 * 350, char(0xFF)));
}

TEST(OptionsLine, KeepsEveryOptionAndRefusesWhatItCouldNotHaveWritten)
{
    PictureOptions options;
    options.thresholdAdjustment = -120;
    options.dithering = Dithering::Atkinson;
    options.invert = true;
    options.scaleToFit = false;
    EXPECT_EQ(formatPictureOptions(options), QStringLiteral("-120,2,1,0"));
    EXPECT_EQ(parsePictureOptions(QStringLiteral("-120,2,1,0")), options);
    EXPECT_EQ(parsePictureOptions(QStringLiteral(" 0, 0, 0, 0 ")), PictureOptions{});
    for (const char* bad :
         {"", "0,0,0", "0,0,0,0,0", "501,0,0,0", "0,3,0,0", "0,0,2,0", "0,0,0,-1", "a,0,0,0", "0.5,0,0,0"})
        EXPECT_FALSE(parsePictureOptions(QString::fromLatin1(bad))) << bad;
}

} // namespace
