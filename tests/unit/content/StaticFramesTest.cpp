// The static panel's frames, byte for byte, and how its fields are read when a command runs.
#include "content/DisplayAdjustment.h"
#include "content/StaticDownload.h"
#include "content/StaticFields.h"

#include <gtest/gtest.h>

namespace {

// Spaced uppercase hex, matching the expected frames.
std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// The address field stays FF, and the addresses travel with their count.
AddressTarget queueOf(QByteArray addresses)
{
    return AddressTarget{0xFF, quint8(addresses.size()), addresses};
}

struct DownloadFrameCase
{
    const char* name;
    AddressTarget to;
    int width;
    int height;
    StaticDisplay at;
    const char* frame;
};

std::ostream& operator<<(std::ostream& os, const DownloadFrameCase& c)
{
    return os << c.name;
}

class DownloadFrame : public ::testing::TestWithParam<DownloadFrameCase>
{
};

TEST_P(DownloadFrame, Bytes)
{
    const DownloadFrameCase& c = GetParam();
    EXPECT_EQ(hexOf(staticDownloadFrame(c.to, c.width, c.height, c.at)), c.frame);
}

// Byte 4 is the row length in bytes (112 / 8 = 14 = 0E), followed by the height in two bytes (50 =
// 00 32, 537 = 02 19). Next come the two positions, each in two bytes: 0 and 80 by default, 1024 =
// 04 00 and 620 = 02 6C at the far corner.
INSTANTIATE_TEST_SUITE_P(
    Static, DownloadFrame,
    ::testing::Values(
        // A 100 x 50 picture widened to 112 dots: 14 bytes a row.
        DownloadFrameCase{"broadcastDefaults", AddressTarget{}, 112, 50, StaticDisplay{},
                          "5A 5B FF 88 0E 00 32 00 08 00 50 90 02 00 00 F6"},
        // The queue travels inside the frame, under the check byte: F6 ^ 03 (the count), and
        // 1 ^ 2 ^ 3 is 0.
        DownloadFrameCase{"queueOfThree", queueOf(QByteArray("\x01\x02\x03", 3)), 112, 50, StaticDisplay{},
                          "5A 5B FF 88 0E 00 32 00 08 00 50 90 02 03 00 01 02 03 F5"},
        DownloadFrameCase{"queueOfTwo", queueOf(QByteArray("\x05\xC8", 2)), 112, 50, StaticDisplay{},
                          "5A 5B FF 88 0E 00 32 00 08 00 50 90 02 02 00 05 C8 39"},
        DownloadFrameCase{"specificAddress", AddressTarget{7, 0, {}}, 112, 50, StaticDisplay{},
                          "5A 5B 07 88 0E 00 32 00 08 00 50 90 02 00 00 F6"},
        DownloadFrameCase{"farCorner", AddressTarget{}, 112, 50, StaticDisplay{1024, 620, 16, 4},
                          "5A 5B FF 88 0E 00 32 04 00 02 6C 90 02 00 00 C4"},
        // The largest picture: 864 x 537 dots, 108 bytes a row; blue bar, brightest with outline.
        DownloadFrameCase{"largest", AddressTarget{}, 864, 537, StaticDisplay{0, 0, 0, 1},
                          "5A 5B FF 88 6C 02 19 00 00 00 00 20 02 00 00 55"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StaticDataBlock, DotsFollowedByTheirXor)
{
    // The check byte is the XOR of all the dot bytes: 81 ^ 18 = 99, and FF ^ 00 ^ FF ^ 00 = 00.
    EXPECT_EQ(hexOf(staticDataBlock(QByteArray::fromHex("8118"))), "81 18 99");
    EXPECT_EQ(hexOf(staticDataBlock(QByteArray::fromHex("FF00FF00"))), "FF 00 FF 00 00");
    // An all-white picture is still sent: zero dots and a zero check byte.
    EXPECT_EQ(staticDataBlock(QByteArray(700, '\0')), QByteArray(701, '\0'));
}

TEST(NudgeFrame, AxisInTheClassDirectionTwice)
{
    const struct
    {
        NudgeAxis axis;
        NudgeDirection direction;
        const char* frame;
    } cases[] = {
        {NudgeAxis::Horizontal, NudgeDirection::LeftOrUp, "5A 5B FF A9 00 00"},
        {NudgeAxis::Horizontal, NudgeDirection::RightOrDown, "5A 5B FF A9 01 01"},
        {NudgeAxis::Vertical, NudgeDirection::LeftOrUp, "5A 5B FF AA 00 00"},
        {NudgeAxis::Vertical, NudgeDirection::RightOrDown, "5A 5B FF AA 01 01"},
    };
    // The axis chooses the command byte (A9 or AA), and the direction byte is written twice.
    for (const auto& c : cases)
        EXPECT_EQ(hexOf(nudgeFrame(c.axis, c.direction)), c.frame);
}

TEST(DisplayParamsFrame, PlaceAttributeAndCheck)
{
    // These carry the same six display bytes as the download frame for the same StaticDisplay (00
    // 08 00 50 90 02 by default), followed by a check byte.
    EXPECT_EQ(hexOf(displayParamsFrame(StaticDisplay{})), "5A 5B FF A8 00 08 00 50 90 02 CA");
    EXPECT_EQ(hexOf(displayParamsFrame(StaticDisplay{1024, 620, 15, 3})), "5A 5B FF A8 04 00 02 6C 6F 02 07");
    EXPECT_EQ(hexOf(displayParamsFrame(StaticDisplay{0, 0, 0, 0})), "5A 5B FF A8 00 00 00 00 00 02 02");
}

TEST(NudgeReply, PositionAndItsCheck)
{
    const struct
    {
        const char* bytes;
        std::optional<int> position;
        bool checkOk;
    } cases[] = {
        {"001010", 16, true},
        {"001011", 16, false}, // the check is wrong, the position still reads
        {"0100 01", 256, true},
        {"0400 04", 1024, true},
        {"FFEFEF", 65519, false},
        {"0010", std::nullopt, false},
        {"00101000", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const std::optional<NudgeReply> reply = decodeNudgeReply(QByteArray::fromHex(c.bytes));
        ASSERT_EQ(reply.has_value(), c.position.has_value()) << c.bytes;
        if (reply) {
            EXPECT_EQ(reply->position, *c.position) << c.bytes;
            EXPECT_EQ(reply->checkOk, c.checkOk) << c.bytes;
        }
    }
}

struct FieldCase
{
    StaticField field;
    const char* text;
    // No value means the field is refused.
    std::optional<int> value;
};

std::ostream& operator<<(std::ostream& os, const FieldCase& c)
{
    return os << int(c.field) << " \"" << c.text << '"';
}

class FieldAtCommandTime : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(FieldAtCommandTime, ValueOrRefusal)
{
    const FieldCase& c = GetParam();
    const FieldReading reading = readStaticField(c.field, QString::fromUtf8(c.text));
    EXPECT_EQ(reading.value, c.value);
    // A reading has either a value or a refusal text, never both.
    EXPECT_EQ(reading.refusal.isEmpty(), c.value.has_value());
}

using F = StaticField;
constexpr std::nullopt_t refused = std::nullopt;

// Ranges: horizontal 0–1024, vertical 0–620, dot size 1–560, gray −500 to 500. Values are trimmed,
// a leading + is allowed, and fractions round half to even (8.5 to 8, 9.5 to 10). After rounding,
// 560.6 is 561 and 0.4 is 0, so both are refused for dot size. Exponents, a lone sign and a
// doubled sign are refused.
INSTANTIATE_TEST_SUITE_P(
    Static, FieldAtCommandTime,
    ::testing::Values(FieldCase{F::HorizontalPosition, "8", 8}, FieldCase{F::HorizontalPosition, "0", 0},
                      FieldCase{F::HorizontalPosition, "1024", 1024}, FieldCase{F::HorizontalPosition, "", refused},
                      FieldCase{F::HorizontalPosition, "-1", refused}, FieldCase{F::HorizontalPosition, "-", refused},
                      FieldCase{F::HorizontalPosition, "1025", refused},
                      FieldCase{F::HorizontalPosition, "8.5", 8}, FieldCase{F::HorizontalPosition, "9.5", 10},
                      FieldCase{F::HorizontalPosition, "1024.4", 1024}, FieldCase{F::HorizontalPosition, "+7", 7},
                      FieldCase{F::HorizontalPosition, " 12 ", 12}, FieldCase{F::HorizontalPosition, "1e2", refused},
                      FieldCase{F::VerticalPosition, "620", 620}, FieldCase{F::VerticalPosition, "621", refused},
                      FieldCase{F::VerticalPosition, "", refused}, FieldCase{F::VerticalPosition, "八十", refused},
                      FieldCase{F::DotSize, "48", 48}, FieldCase{F::DotSize, "560.4", 560},
                      FieldCase{F::DotSize, "560.6", refused}, FieldCase{F::DotSize, "1", 1},
                      FieldCase{F::DotSize, "0", refused}, FieldCase{F::DotSize, "0.4", refused},
                      FieldCase{F::DotSize, "-48", refused}, FieldCase{F::DotSize, "", refused},
                      FieldCase{F::GrayAdjustment, "0", 0}, FieldCase{F::GrayAdjustment, "-500", -500},
                      FieldCase{F::GrayAdjustment, "500", 500}, FieldCase{F::GrayAdjustment, "-7.25", -7},
                      FieldCase{F::GrayAdjustment, "499.5", 500}, FieldCase{F::GrayAdjustment, "500.4", refused},
                      FieldCase{F::GrayAdjustment, "+", refused}, FieldCase{F::GrayAdjustment, "-", refused},
                      FieldCase{F::GrayAdjustment, "--5", refused}, FieldCase{F::GrayAdjustment, "+5", 5},
                      FieldCase{F::GrayAdjustment, "", refused}));

TEST(FieldAtCommandTime, RefusalNamesTheField)
{
    // Each refusal names its field in quotes and states that field's allowed range.
    EXPECT_EQ(readStaticField(F::HorizontalPosition, "").refusal, QStringLiteral("“水平位移”必须为0-1024的十进制数"));
    EXPECT_EQ(readStaticField(F::VerticalPosition, "x").refusal, QStringLiteral("“垂直位移”必须为0-620的十进制数"));
    EXPECT_EQ(readStaticField(F::DotSize, "0").refusal, QStringLiteral("“字符点阵”必须为1-560的十进制数"));
    EXPECT_EQ(readStaticField(F::GrayAdjustment, "-").refusal,
              QStringLiteral("“点阵提取时灰度调整”必须为-500～500之间的十进制数"));
}

} // namespace
