// The virtual monitor checked pixel by pixel: frames go to a simulated device on a line whose
// clock the test moves, and the picture the device would put on the video is read back.
#include "preview/MonitorRenderer.h"
#include "sim/SimLine.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>

#include <set>
#include <vector>

using preview::MonitorRenderer;
using sim::SimLine;

namespace {

constexpr int kFast = 115200;
constexpr QRgb kBright = qRgb(240, 240, 240);
constexpr QRgb kCoveringBlue = qRgb(0, 0, 160);

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// A 16 x 3 picture at X 100, Y 200: dots (0,0), (15,0), (3,2) and (4,2).
// Parameter frame bytes 4-14 are 02 0003 0064 00C8 <attr> 02 00 00, then their XOR.
const char* const kPictureNone = "5A5BFF88 02 0003 0064 00C8 10 02 00 00 BF";
const char* const kPictureBlueCovering = "5A5BFF88 02 0003 0064 00C8 0C 02 00 00 A3";
const char* const kPictureBlueA = "5A5BFF88 02 0003 0064 00C8 00 02 00 00 AF";
const char* const kPictureData = "800100001800 99";

// Endless, line 300, brightest, background as given, bar 8 above and 22 below, speed 8, offset 4.
const char* const kScrollParametersBlueCovering = "5A5BFF2000 1A 012C 00 0C 08 16 08 04 00 01 001E";
const char* const kScrollParametersNoBar = "5A5BFF2000 1A 012C 00 10 08 16 08 04 00 01 001E";
// 你好 in the large font, refresh.
const char* const kScrollText = "5A5BFF220000 00 0004 C4E3BAC3";

class Monitor : public ::testing::Test
{
protected:
    void send(const char* frames, qint64 atMs)
    {
        line.receive(hex(frames), kFast, atMs);
        line.takeTransmissions();
    }
    void download(const char* parameters, qint64 atMs)
    {
        send(parameters, atMs);
        send(kPictureData, atMs + 5);
    }
    const QImage& frameAt(qint64 nowMs) { return renderer.render(line.device(0), nowMs); }

    // The lit dots inside box; every other pixel there must be the picture with nothing keyed on
    // (or the given backdrop inside the picture's own box).
    std::set<std::pair<int, int>> litIn(const QImage& frame, const QRect& box)
    {
        std::set<std::pair<int, int>> lit;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (frame.pixel(x, y) == kBright)
                    lit.insert({x, y});
        return lit;
    }

    SimLine line{{sim::DeviceConfig{}}};
    MonitorRenderer renderer;
};

using Dots = std::set<std::pair<int, int>>;

struct PlacementCase
{
    const char* name;
    std::vector<const char*> nudges;
    Dots dots;
};

std::ostream& operator<<(std::ostream& os, const PlacementCase& c)
{
    return os << c.name;
}

class Placement : public Monitor, public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(Placement, DotsLandAtTheirPositionAndNothingElseChanges)
{
    download(kPictureNone, 0);
    qint64 t = 10;
    for (const char* nudge : GetParam().nudges)
        send(nudge, t++);
    const QImage& frame = frameAt(t);
    // Ten dots and lines all round the expected dots.
    QRect around;
    for (const auto& [x, y] : GetParam().dots)
        around |= QRect(x - 10, y - 10, 21, 21);
    EXPECT_EQ(litIn(frame, around), GetParam().dots);
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            if (!GetParam().dots.count({x, y})) {
                ASSERT_EQ(frame.pixel(x, y), renderer.emptyFrame().pixel(x, y)) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    StaticDownload, Placement,
    ::testing::Values(
        PlacementCase{"asDownloaded", {}, {{100, 200}, {115, 200}, {103, 202}, {104, 202}}},
        PlacementCase{"nudgedRight", {"5A5BFFA90101"}, {{101, 200}, {116, 200}, {104, 202}, {105, 202}}},
        PlacementCase{"nudgedRightThenDown",
                      {"5A5BFFA90101", "5A5BFFAA0101"},
                      {{101, 201}, {116, 201}, {104, 203}, {105, 203}}},
        PlacementCase{"nudgedLeftTwiceAndUp",
                      {"5A5BFFA90000", "5A5BFFA90000", "5A5BFFAA0000"},
                      {{98, 199}, {113, 199}, {101, 201}, {102, 201}}},
        PlacementCase{
            "storedAt8And80", {"5A5BFFA8000800501002 4A"}, {{8, 80}, {23, 80}, {11, 82}, {12, 82}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Monitor, CoveringBackgroundFillsThePictureBoxOnly)
{
    download(kPictureBlueCovering, 0);
    const QImage& frame = frameAt(10);
    for (int y = 200; y < 203; ++y) {
        for (int x = 100; x < 116; ++x) {
            const bool lit = (y == 200 && (x == 100 || x == 115)) || (y == 202 && (x == 103 || x == 104));
            ASSERT_EQ(frame.pixel(x, y), lit ? kBright : kCoveringBlue) << x << "," << y;
        }
    }
    for (const QPoint outside : {QPoint(99, 200), QPoint(116, 200), QPoint(100, 199), QPoint(100, 203)})
        EXPECT_EQ(frame.pixel(outside), renderer.emptyFrame().pixel(outside))
            << outside.x() << "," << outside.y();
}

TEST_F(Monitor, NoBackgroundLeavesTheTestPictureAndTransparentBlueTintsIt)
{
    download(kPictureNone, 0);
    // (101, 200) is unlit and lies on the yellow bar (191, 191, 0).
    EXPECT_EQ(renderer.emptyFrame().pixel(101, 200), qRgb(191, 191, 0));
    EXPECT_EQ(frameAt(10).pixel(101, 200), qRgb(191, 191, 0));

    download(kPictureBlueA, 20);
    // 30 % of (0, 0, 160) over (191, 191, 0): about (134, 134, 48).
    const QRgb tinted = frameAt(30).pixel(101, 200);
    EXPECT_NEAR(qRed(tinted), 134, 2);
    EXPECT_NEAR(qGreen(tinted), 134, 2);
    EXPECT_NEAR(qBlue(tinted), 48, 2);
}

TEST_F(Monitor, ScrollTextLiesInsideItsBarAtItsLine)
{
    send(kScrollParametersBlueCovering, 0);
    send(kScrollText, 0);
    // After 5 s at speed 8 (1.78 dots a field) the two characters are well inside the picture.
    const QImage& frame = frameAt(5000);
    EXPECT_TRUE(renderer.moving());
    int textDots = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.pixel(x, y) == kBright) {
                ++textDots;
                ASSERT_GE(y, 300) << x;
                ASSERT_LT(y, 348) << x;
            }
        }
    }
    EXPECT_GT(textDots, 100);
    // The bar: 8 lines above the text, 22 below, from the offset (4) to the end of the line.
    for (int y = 292; y <= 369; ++y) {
        ASSERT_EQ(frame.pixel(200, y), kCoveringBlue) << y;
        ASSERT_EQ(frame.pixel(4, y), kCoveringBlue) << y;
        ASSERT_EQ(frame.pixel(767, y), kCoveringBlue) << y;
    }
    for (const QPoint outside : {QPoint(200, 291), QPoint(200, 370), QPoint(3, 300)})
        EXPECT_EQ(frame.pixel(outside), renderer.emptyFrame().pixel(outside))
            << outside.x() << "," << outside.y();
}

TEST_F(Monitor, ScrollMovesLeftAtItsSpeed)
{
    send(kScrollParametersNoBar, 0);
    send(kScrollText, 0);
    auto leftmostText = [&](qint64 t) {
        const QImage& frame = frameAt(t);
        int left = frame.width();
        for (int y = 300; y < 348; ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (frame.pixel(x, y) == kBright)
                    left = std::min(left, x);
        return left;
    };
    // 16 x 50 / 9 dots a second: 800 / 9 dots in one second.
    const int at5 = leftmostText(5000);
    const int at6 = leftmostText(6000);
    EXPECT_NEAR(at5 - at6, 89, 1);
}

TEST_F(Monitor, GraphicShortMessageScrollsItsStoredDots)
{
    send(kScrollParametersNoBar, 0);
    // One small cell (32 x 32) in slot 1, shown at once: its top row lit, nothing else.
    const QByteArray cell = hex("FFFFFFFF") + QByteArray(124, '\0');
    line.receive(hex("5A5BFF81 01 01 01 00 01 00 01") + cell + hex("010101A1F2A1EE"), kFast, 0);
    const QImage& frame = frameAt(5000);
    int run = 0;
    int longest = 0;
    for (int x = 0; x < frame.width(); ++x) {
        run = frame.pixel(x, 300) == kBright ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_EQ(longest, 32);
    for (int y = 301; y < 340; ++y)
        for (int x = 0; x < frame.width(); ++x)
            ASSERT_NE(frame.pixel(x, y), kBright) << x << "," << y;
}

TEST_F(Monitor, FiniteCountStopsAndThePauseBringsItBack)
{
    // One pass (count code 2), then a 5 s pause: a pass is (764 + 96) dots at 800 / 9 a second.
    send("5A5BFF2000 02 012C 00 10 08 16 08 04 00 01 0005", 0);
    send(kScrollText, 0);
    frameAt(9000);
    EXPECT_TRUE(renderer.moving());
    EXPECT_EQ(frameAt(11000), renderer.emptyFrame());
    EXPECT_FALSE(renderer.moving());
    ASSERT_TRUE(renderer.nextChangeMs().has_value());
    EXPECT_NEAR(double(*renderer.nextChangeMs()), 14675.0, 1.0);
    frameAt(15000);
    EXPECT_TRUE(renderer.moving());

    // With the interval cancelled (0x13 code 8) the caption stays gone after its pass.
    send("5A5BFF13000800", 20000);
    EXPECT_EQ(frameAt(20000 + 11000), renderer.emptyFrame());
    EXPECT_FALSE(renderer.nextChangeMs().has_value());
}

TEST_F(Monitor, DisplaySwitchesTakeTheStaticLayerAwayAndBack)
{
    download(kPictureBlueCovering, 0);
    EXPECT_EQ(frameAt(10).pixel(101, 200), kCoveringBlue);
    send("5A5BFF13000C00", 20);
    EXPECT_EQ(frameAt(30), renderer.emptyFrame());
    send("5A5BFF13000D00", 40);
    EXPECT_EQ(frameAt(50).pixel(101, 200), kCoveringBlue);
    EXPECT_EQ(frameAt(50).pixel(100, 200), kBright);
    // The caption switch takes every layer away.
    send("5A5BFFAB0000", 60);
    EXPECT_EQ(frameAt(70), renderer.emptyFrame());
}

TEST_F(Monitor, AutomaticCloseTakesTheLayerAwayWhenItsTimeHasPassed)
{
    download(kPictureBlueCovering, 0);
    send("5A5BFF2400 0002 00", 10); // close the static layer after 2 s
    line.advance(2009);
    EXPECT_EQ(frameAt(2009).pixel(101, 200), kCoveringBlue);
    line.advance(2010);
    EXPECT_EQ(frameAt(2010), renderer.emptyFrame());
}

TEST_F(Monitor, StaticTextFillsItsBoxOfCells)
{
    // Two lines "中" / "中中" in the small font, spacing 4, at offset 20, line 100, blue covering.
    send("5A5BFF2300 01 04 14 0064 0C 07 D6D0FFD6D0D6D0", 0);
    const QImage& frame = frameAt(10);
    // The box is 64 dots (two cells) wide and 32 + 4 + 32 lines high; the first line's second
    // cell is part of the box too.
    for (const QPoint corner :
         {QPoint(20, 100), QPoint(83, 100), QPoint(20, 167), QPoint(83, 167), QPoint(70, 110)})
        EXPECT_EQ(frame.pixel(corner), kCoveringBlue) << corner.x() << "," << corner.y();
    for (const QPoint outside : {QPoint(19, 120), QPoint(84, 120), QPoint(40, 99), QPoint(40, 168)})
        EXPECT_EQ(frame.pixel(outside), renderer.emptyFrame().pixel(outside))
            << outside.x() << "," << outside.y();
    EXPECT_GT(litIn(frame, QRect(20, 100, 32, 32)).size(), 40u);
    EXPECT_GT(litIn(frame, QRect(52, 136, 32, 32)).size(), 40u);
}

TEST_F(Monitor, RestartShowsTheStartUpScroll)
{
    send(kScrollParametersNoBar, 0);
    // 中 as start-up scroll (font byte 0x20), then 你好 as the current one.
    send("5A5BFF220000 20 0002 D6D0", 0);
    send(kScrollText, 10);
    auto brightDots = [&](qint64 t) {
        const QImage& frame = frameAt(t);
        int n = 0;
        for (int y = 300; y < 348; ++y)
            for (int x = 0; x < 768; ++x)
                n += frame.pixel(x, y) == kBright ? 1 : 0;
        return n;
    };
    const int twoCharacters = brightDots(6000);
    send("5A5BFF150500", 10000); // restart
    const int oneCharacter = brightDots(16000);
    EXPECT_GT(oneCharacter, 40);
    EXPECT_LT(oneCharacter, twoCharacters);
}

} // namespace
