// The frames and blocks of the stored-content commands, and the scroll parameters' settings file.
#include "content/FontLibrary.h"
#include "content/ShortMessage.h"
#include "content/Shortcut.h"
#include "send/ScrollParameters.h"

#include <gtest/gtest.h>

namespace {

// The three fields are the address, the queue length and the queued addresses. kFiveAndNine keeps
// FF as its address and lists 05 and 09, so the queue frames below end in 02 05 09.
const AddressTarget kBroadcast{0xFF, 0, {}};
const AddressTarget kSeven{0x07, 0, {}};
const AddressTarget kFiveAndNine{0xFF, 2, QByteArray::fromHex("0509")};

// Turns bytes into spaced, uppercase hex pairs, so the expected strings can be written as "5A 5B
// FF ...".
std::string hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// Combo7(0)..(7) positions: count, brightness, background, bar top, bar bottom, speed, offset, video.
ScrollParameterChoice scroll(std::array<int, kScrollListCount> lists, int line, bool keep, int pause)
{
    ScrollParameterChoice c;
    c.lists = lists;
    c.line = line;
    c.keep = keep;
    c.pauseSeconds = pause;
    return c;
}

const ScrollParameterChoice kPanelExample = scroll({24, 2, 0, 8, 22, 8, 1, 0}, 400, true, 30);
const ScrollParameterChoice kYellowOverBlue = scroll({0, 4, 5, 0, 45, 0, 63, 0}, 590, false, 60000);

// One row of the table: the frame the code builds and the spaced hex expected for it.
struct FrameCase
{
    const char* name;
    QByteArray bytes;
    const char* expected;
};

// Only the name is printed, so gtest's parameter output stays short.
std::ostream& operator<<(std::ostream& os, const FrameCase& c)
{
    return os << c.name;
}

class StoredFrames : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(StoredFrames, Bytes)
{
    EXPECT_EQ(hex(GetParam().bytes), GetParam().expected);
}

// A 32 by 32 picture in cell packing takes 32 × 32 / 8 = 128 bytes. Only the first byte is set, to
// 0x80, so the data's head can be told apart from zero padding.
DotMatrix oneSmallCell()
{
    DotMatrix m;
    m.width = 32;
    m.height = 32;
    m.layout = DotLayout::CellPacking;
    m.bytes = QByteArray(128, '\0');
    m.bytes[0] = char(0x80);
    return m;
}

// Gives the last `bytes` bytes of the data as spaced uppercase hex, for comparing trailers.
QString tail(const QByteArray& data, int bytes)
{
    return QString::fromLatin1(data.right(bytes).toHex(' ').toUpper());
}

// Slot numbers are written one lower: message slot 1 gives 00, 10 gives 09 and 30 gives 1D, and
// shortcut slot 16 gives 0F. Word values go high byte first, so 304 is 01 30 and 65535 is FF FF.
// Font block 50 ends in 32.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredFrames,
    ::testing::Values(
        FrameCase{"ScrollWrite1Broadcast", scrollParametersFrame(kBroadcast), "5A 5B FF 20 00"},
        FrameCase{"ScrollWrite1QueueAppended", scrollParametersFrame(kFiveAndNine), "5A 5B FF 20 02 05 09"},
        FrameCase{"ScrollWrite2PanelExample", scrollParametersBlock(kPanelExample),
                  "1A 01 90 02 00 08 16 08 04 00 01 00 1E"},
        // Yellow is the dimmest brightness over the green covering bar; 60000 s is EA 60.
        FrameCase{"ScrollWrite2YellowLongPause", scrollParametersBlock(kYellowOverBlue),
                  "02 02 4E 03 0D 00 2D 00 FC 00 00 EA 60"},
        FrameCase{"MessageAbLargeBroadcast", shortMessageFrame(kBroadcast, {MessageSize::Large, 1, true, 1}),
                  "5A 5B FF 81 01 01 00 00 01 00 01"},
        FrameCase{"MessageQueueFiveAndNine", shortMessageFrame(kFiveAndNine, {MessageSize::Small, 10, true, 4}),
                  "5A 5B FF 81 01 04 01 09 01 02 04 05 09"},
        FrameCase{"MessageSpecificSlot30Quiet", shortMessageFrame(kSeven, {MessageSize::Large, 30, false, 41}),
                  "5A 5B 07 81 01 29 00 1D 00 00 29"},
        FrameCase{"ShortcutStoreQueueCountInByte8",
                  shortcutStoreFrame(kFiveAndNine, 4, MessageSize::Small, 304, true), "5A 5B FF 80 03 01 01 30 02 01"},
        FrameCase{"ShortcutStoreSlot16", shortcutStoreFrame(kSeven, 16, MessageSize::Large, 65535, false),
                  "5A 5B 07 80 0F 00 FF FF 00 00"},
        FrameCase{"FontHeaderFirst", fontBlockHeader(0), "5A 5B FF 91 00"},
        FrameCase{"FontHeaderLast", fontBlockHeader(50), "5A 5B FF 91 32"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollParameters, YellowSendsBackground13ButKeepsTheChoiceInTheFile)
{
    // The device is sent background 13 for the yellow choice, while its file text still holds 05.
    // The panel example's background 0 is sent unchanged.
    EXPECT_EQ(sentBackground(kYellowOverBlue), 13);
    EXPECT_EQ(sentBackground(kPanelExample), 0);
    // The file text is hex pairs in this order: the count 18 (24), the line in four digits 0190
    // (400), then brightness, background, bar top, bar bottom, speed, offset and video. That makes
    // twenty digits, with no keep flag or pause.
    EXPECT_EQ(gdcsText(kPanelExample), "18019002000816080100");
    EXPECT_EQ(gdcsText(kYellowOverBlue), "00024E0405002D003F00");
}

struct GdcsCase
{
    const char* name;
    const char* text;
    bool applies;
};

std::ostream& operator<<(std::ostream& os, const GdcsCase& c)
{
    return os << c.name;
}

class GdcsFile : public ::testing::TestWithParam<GdcsCase>
{
};

// Every accepted case is the panel example's text, so one set of expected values serves the whole
// table.
TEST_P(GdcsFile, AppliesOnlyWhatThePanelCanShow)
{
    // parseGdcs gives no value for any text it refuses, and has_value() must match the case's
    // applies flag.
    const std::optional<KeptScrollParameters> kept = parseGdcs(QString::fromUtf8(GetParam().text));
    ASSERT_EQ(kept.has_value(), GetParam().applies);
    if (kept) {
        EXPECT_EQ(kept->lists, (std::array<int, kScrollListCount>{24, 2, 0, 8, 22, 8, 1, 0}));
        EXPECT_EQ(kept->line, 400);
    }
}

// Line breaks between pairs are skipped. The text is refused for 19 or 21 digits, empty text, a
// non-hex digit, a sign, a count of 25 (19), a video of 01, an offset of 64 (40) or a line of 591
// (024F).
INSTANTIATE_TEST_SUITE_P(
    Table, GdcsFile,
    ::testing::Values(GdcsCase{"AsWritten", "18019002000816080100", true},
                      GdcsCase{"SplitIntoLines", "1801900200\r\n0816080100\r\n", true},
                      GdcsCase{"NineteenDigits", "1801900200081608010", false},
                      GdcsCase{"TwentyOneDigits", "180190020008160801000", false},
                      GdcsCase{"Empty", "", false},
                      GdcsCase{"OtherCharacter", "18019002000816080G00", false},
                      GdcsCase{"SignInsideAPair", "18019002000816080+10", false},
                      GdcsCase{"CountBeyondItsList", "19019002000816080100", false},
                      GdcsCase{"VideoBeyondItsList", "18019002000816080101", false},
                      GdcsCase{"OffsetBeyondItsList", "18019002000816084000", false},
                      GdcsCase{"LineBeyond590", "18024F02000816080100", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortMessageData, CellsThenTrailerWithOneMarkPerCell)
{
    const QByteArray text = shortMessageData(oneSmallCell(), MessageKind::Text);
    // The 128 cell bytes of the single cell come first, followed by a five-byte and a two-byte
    // part of the trailer.
    ASSERT_EQ(text.size(), 128 + 5 + 2);
    EXPECT_EQ(quint8(text[0]), 0x80);
    EXPECT_EQ(tail(text, 7), "01 01 01 A1 F2 A1 EE");
    // The text and picture trailers differ only in their last byte.
    EXPECT_EQ(tail(shortMessageData(oneSmallCell(), MessageKind::Picture), 7), "01 01 01 A1 F2 A1 F5");
}

TEST(ShortMessageRecord, TextsAsTheRecordFileKeepsThem)
{
    // Only trailing CR and LF characters are stripped. Leading breaks and trailing spaces stay.
    EXPECT_EQ(withoutTrailingLineBreaks(QStringLiteral("AB\r\n\r\n\n\r")), QStringLiteral("AB"));
    EXPECT_EQ(withoutTrailingLineBreaks(QStringLiteral("\r\nAB  ")), QStringLiteral("\r\nAB  "));
    // Each CRLF of a text becomes one space in the record.
    EXPECT_EQ(textRecordText(QStringLiteral("第一行\r\n第二行\r\nC")), QStringLiteral("第一行 第二行 C"));
    // Only the file name is kept, after the size. Full-width letters, digits, dots and spaces are
    // folded to ASCII, as the next case shows.
    EXPECT_EQ(pictureRecordText(QSize(96, 48), QStringLiteral("/home/op/logo.bmp")), QStringLiteral("(图片96 x 48) logo.bmp"));
    EXPECT_EQ(pictureRecordText(QSize(128, 32), QStringLiteral("/tmp/ＬＯＧＯ　１．bmp")),
              QStringLiteral("(图片128 x 32) LOGO 1.bmp"));
}

} // namespace
