/*
 * Checks the exact bytes each send-command frame builder produces, one parameterised row per
 * frame, by comparing an upper-case, space-separated hex dump with the expected string. The
 * scroll-text builder is tested on its own because it returns a list of writes rather than one
 * frame. Three shared targets cover a broadcast, a single address and a broadcast carrying a queue
 * of three addresses.
 */
#include "send/SendCommands.h"

#include <gtest/gtest.h>

namespace {

// Broadcast with no queue: FF follows the 5A 5B start in every frame built for it.
const AddressTarget kBroadcast{0xFF, 0, {}};
const AddressTarget kSeven{0x07, 0, {}};
// Queue of three addresses: the count 03 and, where a frame carries them, the bytes 03 0A C8 go at
// the end of the frame; the 0x83 refresh frame carries only the count.
const AddressTarget kQueue{0xFF, 3, QByteArray::fromHex("030AC8")};

// Spaced upper-case hex, so a failing comparison shows the differing byte directly.
std::string hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// The name becomes the test-name suffix through the lambda passed to the instantiation; the frame
// is built when the value list is constructed.
struct FrameCase
{
    const char* name;
    QByteArray frame;
    const char* expected;
};

class SendFrames : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(SendFrames, Bytes)
{
    EXPECT_EQ(hex(GetParam().frame), GetParam().expected);
}

// The attribute byte in the expected frames is background OR brightness shifted left by five:
// background 16 with brightness 1 gives 0x30, background 0 with brightness 3 gives 0x60, and
// background 12 with brightness 0 gives 0x0C.
StaticPlacement placement(quint8 offset, quint16 line, quint8 background, quint8 brightness)
{
    StaticPlacement at;
    at.horizontalOffset = offset;
    at.verticalPosition = line;
    at.background = background;
    at.brightness = brightness;
    return at;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SendFrames,
    ::testing::Values(
        FrameCase{"MessageRefreshBroadcast", messageRefreshFrame(kBroadcast, CaptionFont::Large, 4),
                  "5A 5B FF 83 00 04 00 00"},
        FrameCase{"MessageRefreshQueueCountOnly", messageRefreshFrame(kQueue, CaptionFont::Small, 29),
                  "5A 5B FF 83 01 1D 00 03"},
        FrameCase{"MessageAppendQueueAppended", messageAppendFrame(kQueue, CaptionFont::Small, 0),
                  "5A 5B FF 85 01 00 00 03 03 0A C8"},
        FrameCase{"ShortcutRowOneBootScroll", shortcutScrollFrame(kQueue, 0, 1), "5A 5B FF 87 00 03 01 03 0A C8"},
        FrameCase{"ShortcutSpecific", shortcutScrollFrame(kSeven, 15, 0), "5A 5B 07 87 0F 00 00"},
        FrameCase{"AutoClose60000Scroll", autoCloseFrame(kBroadcast, 60000, true), "5A 5B FF 24 00 EA 60 01"},
        FrameCase{"AutoCloseStaticQueue", autoCloseFrame(kQueue, 30, false), "5A 5B FF 24 03 00 1E 00 03 0A C8"},
        FrameCase{"StoredPictureRow12Boot", storedPictureFrame(kBroadcast, 1, 11, 0), "5A 5B FF 89 01 0B 00 00 00"},
        FrameCase{"StoredPictureSeconds", storedPictureFrame(kQueue, 0, 0, 300), "5A 5B FF 89 00 00 03 01 2C 03 0A C8"},
        FrameCase{"PictureShow112x50", pictureShowFrame(kBroadcast, 112, 50, placement(3, 150, 16, 1)),
                  "5A 5B FF 88 0E 00 32 03 00 96 30 01 00 00"},
        FrameCase{"PictureShowQueue", pictureShowFrame(kQueue, 768, 173, placement(62, 590, 0, 3)),
                  "5A 5B FF 88 60 00 AD 3E 02 4E 60 01 03 00 03 0A C8"},
        FrameCase{"StaticTextLarge", staticTextFrame(kBroadcast, CaptionFont::Large, 5, placement(3, 150, 16, 1), 45),
                  "5A 5B FF 23 00 00 05 03 00 96 30 2D"},
        FrameCase{"StaticTextSmallQueue", staticTextFrame(kQueue, CaptionFont::Small, 0, placement(0, 0, 12, 0), 255),
                  "5A 5B FF 23 03 01 00 00 00 00 0C FF 03 0A C8"}),
    [](const auto& info) { return std::string(info.param.name); });

// Three writes: the header, a three-byte field whose last two bytes are the text length, and the
// text bytes unchanged. A refresh in the large font without start-up gives 00 00 and a length of
// 00 04.
TEST(ScrollTextWrites, RefreshBroadcastLargeFont)
{
    const QList<QByteArray> writes = scrollTextWrites(kBroadcast, false, CaptionFont::Large, false,
                                                      QByteArray::fromHex("C4E3BAC3"));
    ASSERT_EQ(writes.size(), 3);
    EXPECT_EQ(hex(writes[0]), "5A 5B FF 22 00 00");
    EXPECT_EQ(hex(writes[1]), "00 00 04");
    EXPECT_EQ(hex(writes[2]), "C4 E3 BA C3");
}

// The append flag turns the header byte after the queue count into 01. Small font at start-up
// makes the field's first byte 21 rather than 00, and 1F 40 is the length 8000.
TEST(ScrollTextWrites, QueueAppendSmallBoot)
{
    const QList<QByteArray> writes =
        scrollTextWrites(kQueue, true, CaptionFont::Small, true, QByteArray(8000, char(0xA1)));
    ASSERT_EQ(writes.size(), 3);
    EXPECT_EQ(hex(writes[0]), "5A 5B FF 22 03 01 03 0A C8");
    EXPECT_EQ(hex(writes[1]), "21 1F 40"); // 8000 bytes
    EXPECT_EQ(writes[2].size(), 8000);
}

// A one-byte text gives length 00 01. The header holds the count 03, refresh 00 and then the three
// queue addresses.
TEST(ScrollTextWrites, QueueRefreshWithThreeAddresses)
{
    const QList<QByteArray> writes = scrollTextWrites(kQueue, false, CaptionFont::Large, false, "x");
    EXPECT_EQ(hex(writes[0]), "5A 5B FF 22 03 00 03 0A C8");
    EXPECT_EQ(hex(writes[1]), "00 00 01");
}

} // namespace
