/*
 * Feeds device command bytes to sim::FrameParser in different chunkings and checks the events it
 * yields. A finished frame is split into head, queue and tail, with its part, its check result and
 * a log text. Non-frame bytes are skipped as one garbage run, and partial frames are dropped after
 * an idle gap. The caller pushes bytes with a time in ms and then takes next() until it is empty.
 * A static download needs an extra step: after a StaticParameters frame the caller calls
 * expectStaticData, and the bytes that follow are read as the data block. Frame::reaches is
 * checked for broadcast, queued and addressed targets.
 */
#include "sim/FrameParser.h"

#include <gtest/gtest.h>

#include <vector>

using sim::Frame;
using sim::FrameParser;
using sim::FramePart;
using Kind = sim::FrameParser::Event::Kind;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the strings only
// aid reading.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Takes events until next() gives none, keeping their order.
std::vector<FrameParser::Event> drain(FrameParser& parser)
{
    std::vector<FrameParser::Event> events;
    while (auto e = parser.next())
        events.push_back(*e);
    return events;
}

// Every chunk is pushed at time 0, so no idle gap ever occurs here; events are collected after
// each chunk in arrival order.
std::vector<FrameParser::Event> parseChunks(const std::vector<QByteArray>& chunks)
{
    FrameParser parser;
    std::vector<FrameParser::Event> events;
    for (const QByteArray& chunk : chunks) {
        parser.push(chunk, 0);
        for (auto& e : drain(parser))
            events.push_back(e);
    }
    return events;
}

// In each row head + queue + tail equals the frame's length, and bytes() must give back the input
// unchanged.
struct ClassCase
{
    const char* name;
    QByteArray bytes;
    int head;
    int queue;
    int tail;
    FramePart part;
    bool checkOk;
    const char* log;
};

std::ostream& operator<<(std::ostream& os, const ClassCase& c)
{
    return os << c.name;
}

// Frame header, then dataBytes filler bytes, then the trailer.
QByteArray shortMessage(const char* frame, int dataBytes, const char* trailer)
{
    return hex(frame) + QByteArray(dataBytes, '\x0F') + hex(trailer);
}

// Check rows: in the 0xA8 and 0x88 download rows the check byte is the XOR of every byte after the
// class byte. For 00 08 00 50 90 02 that gives CA, so CB is wrong; the download gives F6, and F7
// is wrong. In the 0xA9 to 0xAB rows the check holds only when the two bytes after the class
// match: 01 01 and 00 00 pass, 01 00 fails.
const std::vector<ClassCase> kClassCases = {
    {"version", hex("5A5BFF100102"), 6, 0, 0, FramePart::Command, true, "to FF  0x10 version query"},
    {"addressWrite", hex("5A5BFF11000C"), 6, 0, 0, FramePart::Command, true,
     "to FF  0x11 address write: new address 12"},
    {"addressQuery", hex("5A5B07120000"), 6, 0, 0, FramePart::Command, true, "to 07  0x12 address query"},
    {"displaySwitchQueue", hex("5A5BFF13000C03032DC8"), 7, 3, 0, FramePart::Command, true,
     "to FF  0x13 display switch code 12 (queue 3: 3 45 200)"},
    {"restart", hex("5A5BFF150500"), 6, 0, 0, FramePart::Command, true, "to FF  0x15 restart"},
    {"eraseStartup", hex("5A5B07150600"), 6, 0, 0, FramePart::Command, true, "to 07  0x15 erase start-up display"},
    {"baud", hex("5A5BFF177703"), 6, 0, 0, FramePart::Command, true,
     "to FF  0x17 set baud rate code 3 (9600 baud)"},
    {"captionOffQueue", hex("5A5BFF1900010C"), 6, 1, 0, FramePart::Command, true,
     "to FF  0x19 caption off (queue 1: 12)"},
    {"scrollParameters", hex("5A5BFF2000 1A019002000816080400 01001E"), 5, 0, 13, FramePart::Command, true,
     "to FF  0x20 scroll parameters: count code 26, line 400, brightness 2, background 0, bar 8/22, speed 8, "
     "offset 4, video 0, keep 1, pause 30 s"},
    {"scrollTextQueue", hex("5A5BFF220300 030AC8 000004 C4E3BAC3"), 6, 3, 7, FramePart::Command, true,
     "to FF  0x22 scroll text refresh, large font, 4 bytes \"你好\" (queue 3: 3 10 200)"},
    {"scrollTextAppendSmallBoot", hex("5A5B05220001 210002 A3C1"), 6, 0, 5, FramePart::Command, true,
     "to 05  0x22 scroll text append, small font, start-up, 2 bytes \"Ａ\""},
    {"staticText", hex("5A5BFF23000105000096 3005 D6D0FFA3C1"), 12, 0, 5, FramePart::Command, true,
     "to FF  0x23 static text, small font, spacing 5, offset 0, line 150, attribute 0x30, 5 bytes \"中⏎Ａ\""},
    {"autoClose", hex("5A5BFF2400EA6001"), 8, 0, 0, FramePart::Command, true,
     "to FF  0x24 auto close after 60000 s, scroll layer"},
    {"autoCloseStaticQueue", hex("5A5BFF2402001E00 0509"), 8, 2, 0, FramePart::Command, true,
     "to FF  0x24 auto close after 30 s, static layer (queue 2: 5 9)"},
    {"autoCloseUnknownLayer", hex("5A5BFF2400000502"), 8, 0, 0, FramePart::Command, true,
     "to FF  0x24 auto close after 5 s, unknown layer flag 02, ignored"},
    {"scrollTextUnknownMode", hex("5A5BFF220002 000002 A3C1"), 6, 0, 5, FramePart::Command, true,
     "to FF  0x22 scroll text mode 2, large font, 2 bytes \"Ａ\", ignored"},
    {"scrollTextUnknownFontBits", hex("5A5BFF220000 410002 A3C1"), 6, 0, 5, FramePart::Command, true,
     "to FF  0x22 scroll text refresh, small font, 2 bytes \"Ａ\", ignored"},
    {"storeShortcut", hex("5A5BFF8000000004 0001 FE010004"), 10, 0, 4, FramePart::Command, true,
     "to FF  0x80 store shortcut number 0, large, 4 body bytes, 1 segment, start-up"},
    {"storeShortcutQueue", hex("5A5BFF8002010004 0200 0509 FE010004"), 10, 2, 4, FramePart::Command, true,
     "to FF  0x80 store shortcut number 2, small, 4 body bytes, 1 segment (queue 2: 5 9)"},
    {"shortMessageLarge", shortMessage("5A5BFF8101010000010001", 288, "010101A1F2A1EE"), 11, 0, 295,
     FramePart::Command, true,
     "to FF  0x81 store graphic short message slot 0, large, 1 cells, 295 data bytes, show now, trailer ok"},
    {"shortMessageSmallQueue", shortMessage("5A5BFF81010201040002 02 0509", 256, "010202A1F2A1F5A1F5"), 11, 2,
     265, FramePart::Command, true,
     "to FF  0x81 store graphic short message slot 4, small, 2 cells, 265 data bytes, trailer ok (queue 2: 5 9)"},
    {"shortMessageBadTrailer", shortMessage("5A5BFF8101010000010001", 288, "010101A1F2A1AA"), 11, 0, 295,
     FramePart::Command, false,
     "to FF  0x81 store graphic short message slot 0, large, 1 cells, 295 data bytes, show now, trailer wrong"},
    {"messageRefreshQueue", hex("5A5BFF8301030002 0509"), 8, 2, 0, FramePart::Command, true,
     "to FF  0x83 show stored message 3, small (replace) (queue 2: 5 9)"},
    {"captionReport", hex("5A5B0584FE"), 5, 0, 0, FramePart::Command, true, "to 05  0x84 caption information request"},
    {"messageAppend", hex("5A5B0785001D0000"), 8, 0, 0, FramePart::Command, true,
     "to 07  0x85 show stored message 29, large (append)"},
    {"shortcutBootQueue", hex("5A5BFF8700010103"), 7, 1, 0, FramePart::Command, true,
     "to FF  0x87 set shortcut number 0 as start-up scroll (queue 1: 3)"},
    {"shortcutUnknownAction", hex("5A5BFF87030002"), 7, 0, 0, FramePart::Command, true,
     "to FF  0x87 shortcut number 3, unknown action 02, ignored"},
    {"pictureShow", hex("5A5BFF88020002000096300100 00 FF000FF0"), 14, 0, 4, FramePart::Command, true,
     "to FF  0x88 picture 16x2 dots at offset 0, line 150, attribute 0x30, 4 dot bytes"},
    {"staticDownload", hex("5A5BFF880E0032000800509002 0000 F6"), 15, 0, 1, FramePart::StaticParameters, true,
     "to FF  0x88 static download 112x50 dots at 8,80, attribute 0x90, check ok"},
    {"staticDownloadQueue", hex("5A5BFF880E0032000800509002 0300 010203 F5"), 15, 3, 1, FramePart::StaticParameters,
     true, "to FF  0x88 static download 112x50 dots at 8,80, attribute 0x90, check ok (queue 3: 1 2 3)"},
    {"staticDownloadBadCheck", hex("5A5BFF880E0032000800509002 0000 F7"), 15, 0, 1, FramePart::StaticParameters,
     false, "to FF  0x88 static download 112x50 dots at 8,80, attribute 0x90, check wrong"},
    {"storedPictureBoot", hex("5A5BFF89010B000000"), 9, 0, 0, FramePart::Command, true,
     "to FF  0x89 set stored picture number 11 as start-up, 0 s"},
    {"storedPictureShowQueue", hex("5A5BFF8900020100 1E 07"), 9, 1, 0, FramePart::Command, true,
     "to FF  0x89 show stored picture number 2, auto close 30 s (queue 1: 7)"},
    {"storedPictureUnknownAction", hex("5A5BFF890201000000"), 9, 0, 0, FramePart::Command, true,
     "to FF  0x89 stored picture number 1, unknown action 02, ignored"},
    {"fontBlock", hex("5A5BFF9107") + QByteArray(4096, '\x5A'), 5, 0, 4096, FramePart::Command, true,
     "to FF  0x91 font library block 7"},
    {"storePosition", hex("5A5BFFA8000800509002CA"), 11, 0, 0, FramePart::Command, true,
     "to FF  0xA8 store static position 8,80, attribute 0x90, check ok"},
    {"storePositionBadCheck", hex("5A5BFFA8000800509002CB"), 11, 0, 0, FramePart::Command, false,
     "to FF  0xA8 store static position 8,80, attribute 0x90, check wrong"},
    {"nudgeRight", hex("5A5BFFA90101"), 6, 0, 0, FramePart::Command, true, "to FF  0xA9 nudge right"},
    {"nudgeUp", hex("5A5BFFAA0000"), 6, 0, 0, FramePart::Command, true, "to FF  0xAA nudge up"},
    {"nudgeBadCheck", hex("5A5BFFAA0100"), 6, 0, 0, FramePart::Command, false, "to FF  0xAA nudge down, check wrong"},
    {"captionSwitchOff", hex("5A5BFFAB0000"), 6, 0, 0, FramePart::Command, true, "to FF  0xAB caption switch off"},
    {"captionSwitchMismatch", hex("5A5BFFAB0100"), 6, 0, 0, FramePart::Command, false,
     "to FF  0xAB caption switch on, check wrong"},
};

// Every chunking must yield exactly one FrameDone with the row's sizes, part, check result, bytes
// and log text.
class EveryClass : public ::testing::TestWithParam<ClassCase>
{
protected:
    void expectOneFrame(const std::vector<FrameParser::Event>& events) const
    {
        const ClassCase& c = GetParam();
        ASSERT_EQ(events.size(), 1u);
        ASSERT_EQ(events[0].kind, Kind::FrameDone);
        const Frame& f = events[0].frame;
        EXPECT_EQ(f.head.size(), c.head);
        EXPECT_EQ(f.queue.size(), c.queue);
        EXPECT_EQ(f.tail.size(), c.tail);
        EXPECT_EQ(f.part, c.part);
        EXPECT_EQ(f.checkOk, c.checkOk);
        EXPECT_EQ(f.bytes(), c.bytes);
        EXPECT_EQ(events[0].text, QString::fromUtf8(c.log));
    }
};

TEST_P(EveryClass, WholeFrameInOneChunk)
{
    expectOneFrame(parseChunks({GetParam().bytes}));
}

// Cuts the frame at every inner position, so any state the parser keeps across pushes is exercised
// at every byte.
TEST_P(EveryClass, SplitIntoTwoChunksAtEveryBoundary)
{
    const QByteArray& bytes = GetParam().bytes;
    for (int cut = 1; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        expectOneFrame(parseChunks({bytes.left(cut), bytes.mid(cut)}));
    }
}

// The harshest split: each byte arrives in its own push.
TEST_P(EveryClass, OneByteAtATime)
{
    std::vector<QByteArray> chunks;
    for (char c : GetParam().bytes)
        chunks.push_back(QByteArray(1, c));
    expectOneFrame(parseChunks(chunks));
}

// A second frame right behind in one chunk must come out separately, so a frame ends at its own
// length rather than at the end of the input.
TEST_P(EveryClass, NextFrameFollowsInTheSameChunk)
{
    const auto events = parseChunks({GetParam().bytes + hex("5A5BFF120000")});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].frame.bytes(), GetParam().bytes);
    EXPECT_EQ(events[1].text, QStringLiteral("to FF  0x12 address query"));
}

INSTANTIATE_TEST_SUITE_P(Classes, EveryClass, ::testing::ValuesIn(kClassCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes that are not a frame, followed by a frame: skipped as one run, then the frame.
struct GarbageCase
{
    // The log text names the byte count and, where the parser knows it, the reason. Parsing
    // resumes at the next frame's 5A, so the skipped run never includes it.
    const char* name;
    const char* stream;
    const char* log;
};

std::ostream& operator<<(std::ostream& os, const GarbageCase& c)
{
    return os << c.name;
}

class Resynchronise : public ::testing::TestWithParam<GarbageCase>
{
};

TEST_P(Resynchronise, SkipsToTheNextFrame)
{
    const auto events = parseChunks({hex(GetParam().stream)});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Garbage);
    EXPECT_EQ(events[0].text, QString::fromUtf8(GetParam().log));
    EXPECT_EQ(events[1].kind, Kind::FrameDone);
    EXPECT_EQ(events[1].frame.bytes(), hex("5A5BFF100102"));
}

// In wrongSubCode the class 0x10 frame expects 02 at byte 5, but the next frame's 5A arrives
// there. The short-message cell counts sit at bytes 5 and 10 (02 and 03). The picture row has 00
// 00 at bytes 11 and 12, neither layout mark.
INSTANTIATE_TEST_SUITE_P(
    Garbage, Resynchronise,
    ::testing::Values(
        GarbageCase{"noise", "0011FE5A22 5A5BFF100102", "garbage skipped (5 bytes): 00 11 FE 5A 22"},
        GarbageCase{"unknownClass", "5A5BFF33 5A5BFF100102", "garbage skipped (4 bytes, unknown class 33): 5A 5B FF 33"},
        GarbageCase{"wrongSubCode", "5A5BFF1001 5A5BFF100102",
                    "garbage skipped (5 bytes, class 10 byte 5 is 5A, expected 02): 5A 5B FF 10 01"},
        GarbageCase{"wrongBaudSubCode", "5A5BFF1778 5A5BFF100102",
                    "garbage skipped (5 bytes, class 17 byte 4 is 78, expected 77): 5A 5B FF 17 78"},
        GarbageCase{"shortMessageCountsDiffer", "5A5BFF81010200000100 03 5A5BFF100102",
                    "garbage skipped (11 bytes, short message cell counts 2 and 3 differ): "
                    "5A 5B FF 81 01 02 00 00 01 00 03"},
        GarbageCase{"pictureWithoutLayoutMark", "5A5BFF88020002000096300000 5A5BFF100102",
                    "garbage skipped (13 bytes, picture frame with neither layout mark): "
                    "5A 5B FF 88 02 00 02 00 00 96 30 00 00"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 5A at the end of a chunk could start a frame, so only the 00 is reported and the 5A joins the
// next chunk.
TEST(FrameParser, KeepsALoneStartByteForTheNextChunk)
{
    const auto events = parseChunks({hex("00 5A"), hex("5B FF 12 00 00")});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].bytes, hex("00"));
    EXPECT_EQ(events[1].frame.bytes(), hex("5A5BFF120000"));
}

// The push at 2001 ms comes 1001 ms after the one at 1000, long enough to drop the seven waiting
// bytes before the new frame is read.
TEST(FrameParser, IncompleteFrameIsDroppedAfterAnIdleGap)
{
    FrameParser parser;
    parser.push(hex("5A5BFF220000 00"), 1000);
    EXPECT_TRUE(drain(parser).empty());
    EXPECT_TRUE(parser.hasPartial());
    parser.push(hex("5A5BFF120000"), 1000 + 1001);
    const auto events = drain(parser);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Dropped);
    EXPECT_EQ(events[0].text, QStringLiteral("incomplete frame dropped (7 bytes, 1001 ms idle): 5A 5B FF 22 00 00 00"));
    EXPECT_EQ(events[1].frame.bytes(), hex("5A5BFF120000"));
}

// Gaps of exactly 1000 ms keep the partial frame, so the idle limit lies between 1000 and 1001 ms.
// The tail is everything after the six-byte head.
TEST(FrameParser, ShortGapsInsideAFrameAreNoGap)
{
    FrameParser parser;
    parser.push(hex("5A5BFF2200 00"), 0);
    parser.push(hex("000002"), 1000);
    parser.push(hex("A3C1"), 2000);
    const auto events = drain(parser);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].frame.tail, hex("000002A3C1"));
}

// Both layout marks of class 0x88 (byte 11 = 01 and byte 12 = 02): bytes 13, 14 and the check decide.
struct PictureCase
{
    const char* name;
    const char* stream;
    FramePart part;
    int queue;
    int tail;
};

std::ostream& operator<<(std::ostream& os, const PictureCase& c)
{
    return os << c.name;
}

class PictureLayout : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(PictureLayout, IsTold)
{
    const auto events = parseChunks({hex(GetParam().stream)});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].frame.part, GetParam().part);
    EXPECT_EQ(events[0].frame.queue.size(), GetParam().queue);
    EXPECT_EQ(events[0].frame.tail.size(), GetParam().tail);
}

// In the show rows, byte 12 = 02 is a queue count of two. The last row's first queue address 00
// makes bytes 13 and 14 read 00 00, as in a static frame without a queue. A static frame would
// need the check A6 at byte 15, but byte 15 is 07, so the frame is still told as a show.
INSTANTIATE_TEST_SUITE_P(
    BothMarks, PictureLayout,
    ::testing::Values(
        // attribute 01, no queue, check byte 58 = XOR of bytes 4..14
        PictureCase{"staticWithAttributeOne", "5A5BFF88 02 0001 0008 0050 01 02 00 00 58", FramePart::StaticParameters,
                    0, 1},
        PictureCase{"staticWithAttributeOneAndQueue", "5A5BFF88 02 0001 0008 0050 01 02 01 00 07 5E",
                    FramePart::StaticParameters, 1, 1},
        PictureCase{"showWithQueueOfTwo", "5A5BFF88 02 0001 00 0096 30 01 02 00 0307 AA55", FramePart::Command, 2, 2},
        PictureCase{"showWithQueueStartingAtAddressZero", "5A5BFF88 02 0001 00 0096 30 01 02 00 0007 AA55",
                    FramePart::Command, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Width 02 (16 dots) and height 1 make 2 dot bytes, and a check byte follows: 81 XOR 18 = 99. The
// data arrives in two pushes, and the first alone yields no event.
TEST(FrameParser, StaticDataFollowsTheAcknowledge)
{
    FrameParser parser;
    parser.push(hex("5A5BFF88 02 0001 0008 0050 90 02 00 00 C9"), 100);
    auto events = drain(parser);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].frame.part, FramePart::StaticParameters);
    parser.expectStaticData(events[0].frame, 100);
    parser.push(hex("8118"), 105);
    EXPECT_TRUE(drain(parser).empty());
    parser.push(hex("99"), 106);
    events = drain(parser);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].frame.part, FramePart::StaticData);
    EXPECT_EQ(events[0].frame.tail, hex("811899"));
    EXPECT_TRUE(events[0].frame.checkOk);
    EXPECT_EQ(events[0].text, QStringLiteral("to FF  0x88 static download data, 2 dot bytes, check ok"));
}

// 98 is not 81 XOR 18, so the data frame arrives with checkOk false.
TEST(FrameParser, StaticDataWithAWrongCheckByte)
{
    FrameParser parser;
    parser.push(hex("5A5BFF88 02 0001 0008 0050 90 02 00 00 C9"), 0);
    auto events = drain(parser);
    parser.expectStaticData(events.at(0).frame, 0);
    parser.push(hex("811898"), 1);
    events = drain(parser);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].frame.checkOk);
}

// The program sends the data block only after it has read the acknowledge; bytes before that, or
// after an idle gap, are the next command.
TEST(FrameParser, BytesBeforeTheAcknowledgeAreNotTheDataBlock)
{
    // The acknowledge time is 2000, but these bytes arrive at 1600. The expected block is reported
    // as Dropped, and the bytes parse as an ordinary address query.
    FrameParser parser;
    parser.push(hex("5A5BFF88 02 0001 0008 0050 90 02 00 00 C9"), 0);
    auto events = drain(parser);
    parser.expectStaticData(events.at(0).frame, 2000);
    parser.push(hex("5A5BFF120000"), 1600);
    events = drain(parser);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Dropped);
    EXPECT_EQ(events[1].frame.bytes(), hex("5A5BFF120000"));
}

// 1001 ms after the acknowledge time with no data, the block of 2 dot bytes plus check is given up
// and the bytes are read as a command.
TEST(FrameParser, DataBlockGivenUpAfterAnIdleGap)
{
    FrameParser parser;
    parser.push(hex("5A5BFF88 02 0001 0008 0050 90 02 00 00 C9"), 0);
    auto events = drain(parser);
    parser.expectStaticData(events.at(0).frame, 10);
    parser.push(hex("5A5BFF120000"), 10 + 1001);
    events = drain(parser);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].text, QStringLiteral("static download data given up after 0 of 3 bytes (1001 ms idle)"));
    EXPECT_EQ(events[1].frame.bytes(), hex("5A5BFF120000"));
}

// A broadcast with no queue reaches any address. A queue restricts it to the listed addresses: 03
// and 2D, that is 3 and 45. A plain address reaches only itself.
TEST(FrameReach, BroadcastQueueAndAddress)
{
    Frame broadcast;
    broadcast.target = 0xFF;
    EXPECT_TRUE(broadcast.reaches(0));
    EXPECT_TRUE(broadcast.reaches(254));

    Frame queued = broadcast;
    queued.queue = hex("032D");
    EXPECT_TRUE(queued.reaches(3));
    EXPECT_TRUE(queued.reaches(45));
    EXPECT_FALSE(queued.reaches(4));

    Frame addressed;
    addressed.target = 7;
    EXPECT_TRUE(addressed.reaches(7));
    EXPECT_FALSE(addressed.reaches(8));
}

} // namespace
