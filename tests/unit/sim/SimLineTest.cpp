/*
 * Checks a simulated serial line of caption devices, which takes bytes through receive together
 * with their baud rate and arrival time in milliseconds. Each device's replies come back as timed
 * transmissions from takeTransmissions, and its state is read through device or devices. Every
 * frame and reply is also described in a text log that takeLog empties. Time moves on with
 * advance, and nextDeadlineMs names the next automatic close, which runs before any bytes that
 * arrive later. Table-driven suites cover reply bytes, which devices a frame reaches, reply
 * faults, which layer a command fills and when a layer closes.
 */
#include "sim/SimLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using sim::DeviceConfig;
using sim::Fault;
using sim::SimLine;

namespace {

// Rate passed with every receive. A device whose third config field is 7 hears frames at this
// rate, and one with 3 (or switched to code 3) hears 9600 instead.
constexpr int kFast = 115200;

// fromHex skips spaces and other non-hex characters, so frames can be grouped by field.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Concatenates the bytes of every pending transmission and drops their due times. Because the
// transmissions are taken, a second call sees only replies produced since the first, as
// FaultOfOneDeviceOnly relies on.
QByteArray allReplies(SimLine& line)
{
    QByteArray bytes;
    for (const auto& t : line.takeTransmissions())
        bytes += t.bytes;
    return bytes;
}

// The caption report of a device that has received nothing: the factory scroll parameters,
// all display items on, no logo (height 481), static attribute 0x30, no last operation.
const char* const kFactoryReport = "000000"
                                   "1A 0190 02 00 08 16 07 08 04 000000 001E 0000 00 00 0000"
                                   "00 01E1 00 0000 90 00 0000 00 0000 30 00 FFFF 01";

// One row of the reply table. All frames are fed in a single receive at time 0, and replies is the
// expected concatenation of every device's answer.
struct AnswerCase
{
    const char* name;
    std::vector<DeviceConfig> devices;
    const char* frames; // fed in one chunk
    const char* replies;
};

std::ostream& operator<<(std::ostream& os, const AnswerCase& c)
{
    return os << c.name;
}

class Answers : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(Answers, AreTheBytesOfTheReply)
{
    SimLine line(GetParam().devices);
    line.receive(hex(GetParam().frames), kFast, 0);
    // Both sides are turned into spaced upper-case hex, so a failure prints the differing bytes
    // rather than raw binary.
    EXPECT_EQ(allReplies(line).toHex(' ').toUpper(), hex(GetParam().replies).toHex(' ').toUpper());
}

// The config fields are the address, the byte the version query answers with (0x12 gives reply
// 12), and the rate code. kTwo lists address 9 first, yet the address query answers 05 09 and the
// version query 12 21, so replies come in address order, not list order.
const std::vector<DeviceConfig> kOne{{5, 0x12, 7}};
const std::vector<DeviceConfig> kTwo{{9, 0x21, 7}, {5, 0x12, 7}};

INSTANTIATE_TEST_SUITE_P(
    Device, Answers,
    ::testing::Values(
        AnswerCase{"addressQueryBroadcast", kOne, "5A5BFF120000", "05"},
        AnswerCase{"addressQueryEveryDeviceInAddressOrder", kTwo, "5A5BFF120000", "05 09"},
        AnswerCase{"addressQueryOneAddress", kTwo, "5A5B09120000", "09"},
        AnswerCase{"addressQueryAbsentAddress", kTwo, "5A5B07120000", ""},
        AnswerCase{"versionQuery", kOne, "5A5BFF100102", "12"},
        AnswerCase{"versionQueryTwoDevices", kTwo, "5A5BFF100102", "12 21"},
        AnswerCase{"captionSwitchOn", kOne, "5A5BFFAB0101", "99"},
        AnswerCase{"captionSwitchRepeatedByteWrong", kOne, "5A5BFFAB0100", ""},
        AnswerCase{"baudChangeHasNoReply", kOne, "5A5BFF177707", ""},
        AnswerCase{"displaySwitchHasNoReply", kOne, "5A5BFF13000C00", ""},
        AnswerCase{"captionReportFactory", kOne, "5A5B0584FE", kFactoryReport},
        AnswerCase{"captionReportAfterSmallScrollText", kOne, "5A5BFF220000 010004 C4E3BAC3  5A5B0584FE",
                   "000401 C4E3BAC3 1A 0190 02 00 08 16 07 08 04 000000 001E 0000 00 00 0000"
                   "00 01E1 00 0000 90 00 0000 00 0000 30 00 8100 01"},
        AnswerCase{"captionReportAfterParametersAndSwitches", kOne,
                   "5A5BFF2000 0502BC030C0A0F05140001 0E10  5A5BFF13000E00  5A5BFF13000800  5A5B0584FE",
                   "000000 05 02BC 03 0C 0A 0F 03 05 14 000000 0E10 0000 00 00 0000"
                   "00 01E1 00 0000 90 00 0000 00 0000 30 00 FFFF 00"},
        AnswerCase{"captionReportAfterStoredMessageAppend", kOne, "5A5BFF8501070000  5A5B0584FE",
                   "000000 1A 0190 02 00 08 16 07 08 04 000000 001E 0000 00 00 0000"
                   "00 01E1 00 0000 90 00 0000 00 0000 30 00 8707 01"},
        AnswerCase{"staticDownloadParameters", kOne, "5A5BFF880E0032000800509002 0000 F6", "99"},
        AnswerCase{"staticDownloadParametersWrongCheck", kOne, "5A5BFF880E0032000800509002 0000 F7", ""},
        AnswerCase{"staticDownloadParametersOtherAddress", kOne, "5A5B07880E0032000800509002 0000 F6", ""},
        AnswerCase{"storePosition", kOne, "5A5BFFA8000800509002CA", "99"},
        AnswerCase{"storePositionWrongCheck", kOne, "5A5BFFA8000800509002CB", ""},
        AnswerCase{"nudgeAfterStoredPosition", kOne, "5A5BFFA8000800509002CA 5A5BFFA90101 5A5BFFAA0000",
                   "99 000909 004F4F"},
        AnswerCase{"nudgeLeftStopsAtZero", kOne, "5A5BFFA90000", "000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// The font block is acknowledged once its 4096 data bytes have arrived.
TEST(SimLine, FontBlockAcknowledgedAfterItsData)
{
    // Block 0x32 is 50. After the 5-byte header the device counts data bytes and stays silent at
    // 4095 of 4096; the 4096th byte, sent in a later receive, brings the 55 acknowledge.
    SimLine line({{5, 0x12, 7}});
    line.receive(hex("5A5BFF9132") + QByteArray(4095, '\x11'), kFast, 0);
    EXPECT_TRUE(allReplies(line).isEmpty());
    line.receive(QByteArray(1, '\x22'), kFast, 1);
    EXPECT_EQ(allReplies(line), hex("55"));
    const auto state = line.device(0);
    EXPECT_EQ(state.fontBlocksReceived, 1);
    // The block lands in fontLibrary at 50 × 4096 = 204800, keeping the byte order across both
    // receives.
    EXPECT_EQ(state.fontLibrary.mid(50 * 4096, 4096), QByteArray(4095, '\x11') + QByteArray(1, '\x22'));
}

TEST(SimLine, CaptionReportBlockFollowsTheHeaderAfterTheGap)
{
    SimLine line({{5, 0x12, 7}});
    // The caption report leaves as two transmissions. The 3-byte header is due at the receive time
    // 1000, and the 39-byte block is due one gap later at 1000 + 40 = 1040. 3 + 39 = 42 bytes, the
    // length of kFactoryReport.
    line.setReportGapMs(40);
    line.receive(hex("5A5B0584FE"), kFast, 1000);
    const auto out = line.takeTransmissions();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].dueMs, 1000);
    EXPECT_EQ(out[0].bytes, hex("000000"));
    EXPECT_EQ(out[1].dueMs, 1040);
    EXPECT_EQ(out[1].bytes.size(), 39);
}

// Which devices a frame acts on: its address, a queue that names it, or a plain broadcast.
struct ReachCase
{
    const char* name;
    const char* frame;
    // The devices at 3, 45 and 7 all start with display items 7; code 0x0C changes them to 5 only
    // where the frame reaches.
    std::vector<int> displayItems; // of the devices at 3, 45 and 7, after the frame
};

std::ostream& operator<<(std::ostream& os, const ReachCase& c)
{
    return os << c.name;
}

class Reach : public ::testing::TestWithParam<ReachCase>
{
};

TEST_P(Reach, OnlyTheAddressedDevicesAct)
{
    SimLine line({{3, 0x21, 7}, {45, 0x21, 7}, {7, 0x21, 7}});
    line.receive(hex(GetParam().frame), kFast, 0);
    std::vector<int> items;
    for (const auto& d : line.devices())
        items.push_back(d.displayItems);
    EXPECT_EQ(items, GetParam().displayItems);
}

// In the queue case the count 02 is followed by 03 and 2D (45), so only those two act even though
// the address is broadcast. A queue naming only 08, or the absent address 08, reaches nobody.
INSTANTIATE_TEST_SUITE_P(Addressing, Reach,
                         ::testing::Values(ReachCase{"broadcast", "5A5BFF13000C00", {5, 5, 5}},
                                           ReachCase{"oneAddress", "5A5B0713000C00", {7, 7, 5}},
                                           ReachCase{"queue", "5A5BFF13000C02 032D", {5, 5, 7}},
                                           ReachCase{"queueOfOthers", "5A5BFF13000C01 08", {7, 7, 7}},
                                           ReachCase{"absentAddress", "5A5B0813000C00", {7, 7, 7}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Address 0x0C (12) sent to broadcast renumbers both devices, so the follow-up query gets two
// replies of 0C.
TEST(SimLine, BroadcastAddressWriteReachesEveryDevice)
{
    SimLine line({{1, 0x21, 7}, {2, 0x21, 7}});
    line.receive(hex("5A5BFF11000C"), kFast, 0);
    EXPECT_EQ(line.device(0).address, 12);
    EXPECT_EQ(line.device(1).address, 12);
    line.receive(hex("5A5BFF120000"), kFast, 1);
    EXPECT_EQ(allReplies(line), hex("0C0C"));
}

// Each device keeps the switch codes it heard, in order: device 1 missed the queue-only frame, so
// it has 10 then 12 (0x0A, 0x0C), and device 7 has 10 twice. The write of address 255 is counted
// in addressWrites but leaves address 1.
TEST(SimLine, DisplaySwitchesAndAddressWritesAreRecordedByTheDevicesReached)
{
    SimLine line({{1, 0x21, 7}, {7, 0x21, 7}});
    line.receive(hex("5A5BFF13000A01 07"   // queue: only device 7
                     "5A5BFF13000A00"      // broadcast
                     "5A5B0113000C00"      // device 1
                     "5A5BFF1100FF"),      // address 255 refused, but heard
                 kFast, 0);
    EXPECT_EQ(line.device(0).displaySwitches, (std::vector<quint8>{10, 12}));
    EXPECT_EQ(line.device(1).displaySwitches, (std::vector<quint8>{10, 10}));
    EXPECT_EQ(line.device(0).addressWrites, 1);
    EXPECT_EQ(line.device(0).address, 1);
}

TEST(SimLine, AddressWriteToOneAddressChangesOnlyThatDevice)
{
    SimLine line({{1, 0x21, 7}, {2, 0x21, 7}});
    line.receive(hex("5A5B0211000C"), kFast, 0);
    EXPECT_EQ(line.device(0).address, 1);
    EXPECT_EQ(line.device(1).address, 12);
}

// The five commands go in one chunk; each only sets a flag, counter or stored number, checked
// together afterwards.
TEST(SimLine, StateOfTheSimpleCommands)
{
    SimLine line({{5, 0x21, 7}});
    line.receive(hex("5A5BFF190000"    // caption off
                     "5A5BFF150500"    // restart
                     "5A5BFF150600"    // erase start-up display
                     "5A5BFF2400001E00" // auto close 30 s, static layer
                     "5A5BFF890104000000"), // stored picture 4 as start-up
                 kFast, 0);
    auto s = line.device(0);
    EXPECT_FALSE(s.captionOn);
    EXPECT_EQ(s.restarts, 1);
    EXPECT_EQ(s.startupErasures, 1);
    EXPECT_EQ(s.autoCloseSeconds, 30);
    EXPECT_EQ(s.autoCloseLayer, 0);
    EXPECT_EQ(s.bootPicture, 4);
    // A later caption switch with both data bytes 01 turns the caption back on, so the earlier off
    // was not permanent.
    line.receive(hex("5A5BFFAB0101"), kFast, 1);
    EXPECT_TRUE(line.device(0).captionOn);
}

// The second frame, an append with font byte 0x20, puts its text in front of what was there,
// giving A3C2A3C1. Because of 0x20 the whole result is also kept as bootScrollText, and
// lastScrollOperation reads 0x8200 where a plain refresh gives 0x8000.
TEST(SimLine, ScrollTextRefreshAndAppend)
{
    SimLine line({{5, 0x21, 7}});
    line.receive(hex("5A5BFF220000 000002 A3C1"), kFast, 0);
    line.receive(hex("5A5BFF220001 200002 A3C2"), kFast, 1);
    const auto s = line.device(0);
    EXPECT_EQ(s.scrollText, hex("A3C2A3C1")); // appended text goes ahead
    EXPECT_EQ(s.bootScrollText, hex("A3C2A3C1"));
    EXPECT_EQ(s.lastScrollOperation, 0x8200);
}

// The parameter frame is answered with 99 at once. The data arrives split as 81 18 and then 99,
// the XOR of 0x81 and 0x18, and the second 99 acknowledge comes only after that check byte.
// currentStatic becomes 1 for a downloaded picture.
TEST(SimLine, StaticDownloadInTwoParts)
{
    SimLine line({{5, 0x21, 7}});
    // 16 x 1 dots at 8,80, attribute 0x90; the data block is two dot bytes and their XOR.
    line.receive(hex("5A5BFF88 02 0001 0008 0050 90 02 00 00 C9"), kFast, 0);
    EXPECT_EQ(allReplies(line), hex("99"));
    line.receive(hex("8118"), kFast, 3);
    line.receive(hex("99"), kFast, 4);
    EXPECT_EQ(allReplies(line), hex("99"));
    const auto s = line.device(0);
    EXPECT_EQ(s.staticPicture.dots, hex("8118"));
    EXPECT_EQ(s.staticPicture.bytesPerRow, 2);
    EXPECT_EQ(s.staticPicture.height, 1);
    EXPECT_EQ(s.staticPicture.x, 8);
    EXPECT_EQ(s.staticPicture.y, 80);
    EXPECT_EQ(s.staticPicture.attribute, 0x90);
    EXPECT_EQ(s.currentStatic, 1);
}

TEST(SimLine, StaticDownloadAcknowledgedOnceStored)
{
    SimLine line({{5, 0x21, 7}});
    // With a store time of 700 ms, the data ending at 40 is acknowledged at 40 + 700 = 740, while
    // the parameter frame's own 99 stays due at its arrival time 0.
    line.setStoreTimeMs(700);
    line.receive(hex("5A5BFF88 02 0001 0008 0050 90 02 00 00 C9"), kFast, 0);
    EXPECT_EQ(line.takeTransmissions().front().dueMs, 0); // the frame is answered at once
    line.receive(hex("811899"), kFast, 40);
    const auto out = line.takeTransmissions();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front().dueMs, 740);
    EXPECT_EQ(out.front().bytes, hex("99"));
}

TEST(SimLine, StaticDownloadDataWithWrongCheckIsNotAcknowledged)
{
    SimLine line({{5, 0x21, 7}});
    line.receive(hex("5A5BFF88 02 0001 0008 0050 90 02 00 00 C9"), kFast, 0);
    allReplies(line);
    // The log is emptied first, so the comparison below sees only the lines caused by the bad data
    // block.
    line.takeLog();
    // 0x98 is not 0x81 XOR 0x18 (0x99), so the block is dropped: no acknowledge, no dots, and two
    // log lines.
    line.receive(hex("811898"), kFast, 3);
    EXPECT_TRUE(allReplies(line).isEmpty());
    EXPECT_TRUE(line.device(0).staticPicture.dots.isEmpty());
    EXPECT_EQ(line.takeLog(), (QStringList{QStringLiteral("to FF  0x88 static download data, 2 dot bytes, check wrong"),
                                           QStringLiteral("  device 5: check failed, frame ignored")}));
}

// The parameter store sets the picture's place now and keeps it for the device's next start.
TEST(SimLine, StoredPlacementIsKept)
{
    SimLine line({{5, 0x21, 7}});
    // The store frame sets x 0x0400 = 1024, y 0x026C = 620 and attribute 0x6F, and is answered
    // with 99. The left nudge then answers 03FF FC: position 1023 and its check 0x03 XOR 0xFF =
    // 0xFC.
    line.receive(hex("5A5BFFA8 0400 026C 6F 02 07  5A5BFFA9 0000"), kFast, 0);
    EXPECT_EQ(allReplies(line), hex("99 03FFFC"));
    const auto s = line.device(0);
    EXPECT_EQ(s.savedPlacement.x, 1024);
    EXPECT_EQ(s.savedPlacement.y, 620);
    EXPECT_EQ(s.savedPlacement.attribute, 0x6F);
    EXPECT_EQ(s.savedPlacement.saves, 1);
    // A nudge moves the picture but not what is kept.
    EXPECT_EQ(s.staticPicture.x, 1023);
    EXPECT_EQ(s.staticPicture.attribute, 0x6F);
}

// Without an acknowledge the program sends no data block: what comes next is a new command.
TEST(SimLine, NoDataBlockAwaitedWithoutAnAcknowledge)
{
    // Under each of these faults the parameter frame gets no clean 99. The caption-off frame 2 ms
    // later must therefore be parsed as a command, not swallowed as dot data, which captionOn
    // false proves.
    for (Fault fault : {Fault::Silent, Fault::Corrupt, Fault::BadCheck}) {
        SimLine line({{5, 0x21, 7}});
        line.setFault(fault);
        line.receive(hex("5A5BFF88 02 0001 0008 0050 90 02 00 00 C9"), kFast, 0);
        line.receive(hex("5A5BFF190000"), kFast, 2);
        EXPECT_FALSE(line.device(0).captionOn);
    }
}

TEST(SimLine, LateAcknowledgeBeyondTheProgramsWaitLetsTheNextCommandThrough)
{
    SimLine line({{5, 0x21, 7}});
    // The acknowledge is due only at 2000, so bytes arriving at 1600 are still taken as a new
    // command rather than as the data block.
    line.setFault(Fault::Late, 2000);
    line.receive(hex("5A5BFF88 02 0001 0008 0050 90 02 00 00 C9"), kFast, 0);
    line.receive(hex("5A5BFF190000"), kFast, 1600);
    EXPECT_FALSE(line.device(0).captionOn);
}

TEST(SimLine, BytesThatCameWithTheParameterFrameAreNotItsDataBlock)
{
    SimLine line({{5, 0x21, 7}});
    // Here the whole chunk arrives at 0, before the acknowledge due at 100. The trailing
    // caption-off frame is parsed as a command and the log says why it was not treated as data.
    line.setFault(Fault::Late, 100);
    line.receive(hex("5A5BFF88 02 0001 0008 0050 90 02 00 00 C9  5A5BFF190000"), kFast, 0);
    EXPECT_FALSE(line.device(0).captionOn);
    EXPECT_TRUE(line.takeLog().contains(
        QStringLiteral("static download data not awaited: bytes came before the acknowledge")));
}

TEST(SimLine, BaudMismatchIsIgnored)
{
    SimLine line({{5, 0x21, 7}});
    // A device hears only bytes at its own rate: a 9600 chunk to a 115200 device gives no reply
    // and one log line.
    line.receive(hex("5A5BFF120000"), 9600, 0);
    EXPECT_TRUE(allReplies(line).isEmpty());
    EXPECT_EQ(line.takeLog(), QStringList{QStringLiteral("bytes at 9600 baud ignored: device listens at 115200")});
}

TEST(SimLine, BaudChangeMovesTheDeviceToItsNewRate)
{
    SimLine line({{5, 0x21, 7}});
    // The rate change has no reply but sets baudCode 3. From then on the same query at 115200 goes
    // unheard and is answered only at 9600.
    line.receive(hex("5A5BFF177703"), kFast, 0);
    EXPECT_EQ(line.device(0).baudCode, 3);
    line.receive(hex("5A5BFF120000"), kFast, 1);
    EXPECT_TRUE(allReplies(line).isEmpty());
    line.receive(hex("5A5BFF120000"), 9600, 2);
    EXPECT_EQ(allReplies(line), hex("05"));
}

TEST(SimLine, ForeignSpeedSpoilsAFrameInProgress)
{
    SimLine line({{5, 0x21, 7}});
    // The frame starts at 115200, two bytes come at 9600 and the rest again at 115200. The foreign
    // bytes spoil the frame, so no complete query is seen and nothing is answered.
    line.receive(hex("5A5BFF12"), kFast, 0);
    line.receive(hex("0000"), 9600, 1);
    line.receive(hex("0000"), kFast, 2);
    EXPECT_TRUE(allReplies(line).isEmpty());
}

TEST(SimLine, DevicesAtAnotherRateDoNotHearTheFrame)
{
    // The second device's rate code 3 means 9600, so only device 1 answers the 115200 query, and
    // the log records what device 2 missed.
    SimLine line({{1, 0x21, 7}, {2, 0x21, 3}});
    line.receive(hex("5A5BFF120000"), kFast, 0);
    EXPECT_EQ(allReplies(line), hex("01"));
    const QStringList log = line.takeLog();
    EXPECT_TRUE(log.contains(QStringLiteral("  device 2 listens at 9600 baud: frame not heard")));
}

struct FaultCase
{
    const char* name;
    Fault fault;
    int lateMs;
    const char* frame;
    const char* replies;
    // Due time of the first reply. It is checked only when some reply exists, so the silent row's
    // 0 is never compared.
    qint64 firstDueMs;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c)
{
    return os << c.name;
}

class Faults : public ::testing::TestWithParam<FaultCase>
{
};

// A fault changes only what is sent back. The received frame is at 100, so a normal reply is due
// at 100 and a late one with 300 ms at 400.
TEST_P(Faults, ChangeTheReplyButNotTheState)
{
    const FaultCase& c = GetParam();
    SimLine line({{5, 0x21, 7}});
    line.setFault(c.fault, c.lateMs);
    line.receive(hex(c.frame), kFast, 100);
    const auto out = line.takeTransmissions();
    QByteArray bytes;
    for (const auto& t : out)
        bytes += t.bytes;
    EXPECT_EQ(bytes, hex(c.replies));
    if (!out.empty()) {
        EXPECT_EQ(out.front().dueMs, c.firstDueMs);
    }
}

// Corrupt inverts every reply byte: 99 becomes 66, 05 becomes FA, and 00 01 01 becomes FF FE FE.
// BadCheck leaves the bytes readable but changes the check: 99 becomes 98, and the nudge's check
// 01 becomes 00.
INSTANTIATE_TEST_SUITE_P(
    Reply, Faults,
    ::testing::Values(FaultCase{"none", Fault::None, 0, "5A5BFFAB0000", "99", 100},
                      FaultCase{"silent", Fault::Silent, 0, "5A5BFFAB0000", "", 0},
                      FaultCase{"late", Fault::Late, 300, "5A5BFFAB0000", "99", 400},
                      FaultCase{"corruptAck", Fault::Corrupt, 0, "5A5BFFAB0000", "66", 100},
                      FaultCase{"corruptAddress", Fault::Corrupt, 0, "5A5BFF120000", "FA", 100},
                      // 00 01 01 inverted: FF FE FE, whose check byte no longer matches FF XOR FE.
                      FaultCase{"corruptNudge", Fault::Corrupt, 0, "5A5BFFA90101", "FFFEFE", 100},
                      FaultCase{"badCheckAck", Fault::BadCheck, 0, "5A5BFFAB0000", "98", 100},
                      // The position stays readable; only its check byte is off.
                      FaultCase{"badCheckNudge", Fault::BadCheck, 0, "5A5BFFA90101", "000100", 100}),
    [](const auto& info) { return std::string(info.param.name); });

// With Fault::Silent the caption-off still takes effect; only the 99 is held back and noted in the
// log.
TEST(SimLine, SilentDeviceStillActs)
{
    SimLine line({{5, 0x21, 7}});
    line.setFault(Fault::Silent);
    line.receive(hex("5A5BFFAB0000"), kFast, 0);
    EXPECT_FALSE(line.device(0).captionOn);
    EXPECT_TRUE(line.takeLog().contains(QStringLiteral("  device 5 is silent: 99 not sent")));
}

TEST(SimLine, FaultOfOneDeviceOnly)
{
    SimLine line({{1, 0x21, 7}, {2, 0x21, 7}});
    // The fault applies to list index 0 only: its reply 01 goes out inverted as FE while device 2
    // answers 02 normally, and clearing the fault restores 01.
    line.setDeviceFault(0, Fault::Corrupt);
    line.receive(hex("5A5BFF120000"), kFast, 0);
    EXPECT_EQ(allReplies(line), hex("FE02"));
    line.setDeviceFault(0, Fault::None);
    line.receive(hex("5A5BFF120000"), kFast, 1);
    EXPECT_EQ(allReplies(line), hex("0102"));
}

TEST(SimLine, LogOfAFrameAndItsReply)
{
    SimLine line({{5, 0x21, 7}});
    // A stray leading byte is skipped and logged before the frame that follows it is recognised.
    line.receive(hex("00 5A5BFF120000"), kFast, 0);
    EXPECT_EQ(line.takeLog(), (QStringList{QStringLiteral("garbage skipped (1 bytes): 00"),
                                           QStringLiteral("to FF  0x12 address query"),
                                           QStringLiteral("  reply from device 5: 05")}));
}

// Frames of the send panel, as the program writes them to a device at address 5.
const char* const kScrollText = "5A5BFF220000 000002 A3C1";                   // refresh, large, "Ａ"
const char* const kStaticText = "5A5BFF23 00 01 05 00 0096 30 05 D6D0FFA3C1"; // small, spacing 5, line 150
const char* const kPicture = "5A5BFF88 02 0002 05 0096 30 01 00 00 FF000FF0"; // 16 x 2 dots
const char* const kStoredShow3s = "5A5BFF89 00 02 00 0003";                   // picture number 2, 3 s

// Which layer each command puts content on. The display switches first turn both layers off
// (display items 4), so the items show which bit the command set again.
struct ShownCase
{
    const char* name;
    const char* frames;
    bool scrollShown;
    bool staticShown;
    int displayItems;
    int currentStatic;
    int lastScrollOperation;
};

std::ostream& operator<<(std::ostream& os, const ShownCase& c)
{
    return os << c.name;
}

class Shown : public ::testing::TestWithParam<ShownCase>
{
};

// The two switch codes 0x09 and 0x0C run first, leaving display items 4. In the table, 5 and 6 are
// that 4 plus 1 when the scroll layer was filled, or plus 2 when the static layer was.
TEST_P(Shown, OnTheLayerTheCommandFills)
{
    const ShownCase& c = GetParam();
    SimLine line({{5, 0x21, 7}});
    line.receive(hex("5A5BFF13000900 5A5BFF13000C00"), kFast, 0);
    line.receive(hex(c.frames), kFast, 1);
    const auto s = line.device(0);
    EXPECT_EQ(s.scrollShown, c.scrollShown);
    EXPECT_EQ(s.staticShown, c.staticShown);
    EXPECT_EQ(s.displayItems, c.displayItems);
    EXPECT_EQ(s.currentStatic, c.currentStatic);
    EXPECT_EQ(s.lastScrollOperation, c.lastScrollOperation);
}

// Unknown modes, font bits or actions, a queue naming others and start-up-only orders leave both
// layers off and lastScrollOperation at 0xFFFF. A stored picture shown now sets currentStatic to
// 4, while a downloaded picture or static text sets it to 1.
INSTANTIATE_TEST_SUITE_P(
    SendPanel, Shown,
    ::testing::Values(
        ShownCase{"scrollText", kScrollText, true, false, 5, 0, 0x8000},
        ShownCase{"scrollTextUnknownMode", "5A5BFF220002 000002 A3C1", false, false, 4, 0, 0xFFFF},
        ShownCase{"scrollTextUnknownFontBits", "5A5BFF220000 400002 A3C1", false, false, 4, 0, 0xFFFF},
        ShownCase{"messageRefresh", "5A5BFF83 01 03 00 00", true, false, 5, 0, 0x8503},
        ShownCase{"messageRefreshQueueNamingTheDevice", "5A5BFF83 01 03 00 02 0905", true, false, 5, 0,
                  0x8503},
        ShownCase{"messageRefreshQueueOfOthers", "5A5BFF83 01 03 00 01 09", false, false, 4, 0, 0xFFFF},
        ShownCase{"messageAppend", "5A5BFF85 00 07 00 00", true, false, 5, 0, 0x8607},
        ShownCase{"shortcutNow", "5A5BFF87 04 00 00", true, false, 5, 0, 0x0004},
        ShownCase{"shortcutAsStartUp", "5A5BFF87 04 00 01", false, false, 4, 0, 0xFFFF},
        ShownCase{"shortcutUnknownAction", "5A5BFF87 04 00 02", false, false, 4, 0, 0xFFFF},
        ShownCase{"pictureShow", kPicture, false, true, 6, 1, 0xFFFF},
        ShownCase{"staticText", kStaticText, false, true, 6, 1, 0xFFFF},
        ShownCase{"storedPictureShow", kStoredShow3s, false, true, 6, 4, 0xFFFF},
        ShownCase{"storedPictureAsStartUp", "5A5BFF89 01 02 00 0003", false, false, 4, 0, 0xFFFF},
        ShownCase{"autoCloseAlone", "5A5BFF24 00 0005 01", false, false, 4, 0, 0xFFFF}),
    [](const auto& info) { return std::string(info.param.name); });

// Every frame keeps each field it carries. The scroll text arrives in three separate receives and
// is still put together as one frame.
TEST(SimLine, SendPanelFramesKeepTheirFields)
{
    SimLine line({{5, 0x21, 7}});
    // The scroll text in its three writes: frame and queue, header with the start-up flag, text.
    line.receive(hex("5A5BFF220300 050AC8"), kFast, 0);
    line.receive(hex("210004"), kFast, 1);
    line.receive(hex("C4E3BAC3"), kFast, 2);
    // A picture to a queue of two: bytes 11 and 12 both look like a layout mark (01, 02).
    line.receive(hex("5A5BFF88 02 0002 05 0096 30 01 02 00 0509 FF000FF0"), kFast, 3);
    line.receive(hex(kStaticText), kFast, 4);
    line.receive(hex("5A5BFF89 01 02 00 0003  5A5BFF87 04 00 01  5A5BFF24 00 EA60 01"), kFast, 5);
    const auto s = line.device(0);
    EXPECT_EQ(s.scrollText, hex("C4E3BAC3"));
    EXPECT_EQ(s.scrollFont, 1);
    EXPECT_EQ(s.bootScrollText, hex("C4E3BAC3"));
    EXPECT_EQ(s.lastScrollOperation, 0x8100);
    EXPECT_EQ(s.staticPicture.bytesPerRow, 2);
    EXPECT_EQ(s.staticPicture.height, 2);
    EXPECT_EQ(s.staticPicture.x, 5);
    EXPECT_EQ(s.staticPicture.y, 150);
    EXPECT_EQ(s.staticPicture.attribute, 0x30);
    EXPECT_EQ(s.staticPicture.dots, hex("FF000FF0"));
    EXPECT_EQ(s.staticText.font, 1);
    EXPECT_EQ(s.staticText.spacing, 5);
    EXPECT_EQ(s.staticText.offset, 0);
    EXPECT_EQ(s.staticText.vertical, 150);
    EXPECT_EQ(s.staticText.attribute, 0x30);
    EXPECT_EQ(s.staticText.text, hex("D6D0FFA3C1"));
    EXPECT_EQ(s.bootPicture, 2);
    EXPECT_EQ(s.bootStaticSeconds, 3);
    EXPECT_EQ(s.bootShortcut, 4);
    // 0xEA60 is 60000, kept as given with no limit applied; layer byte 01 is the scroll layer.
    EXPECT_EQ(s.autoCloseSeconds, 60000);
    EXPECT_EQ(s.autoCloseLayer, 1);
    EXPECT_EQ(s.autoCloseOrders, 1);
}

// Content and its automatic close arrive at 1000 ms; the layer closes when the seconds have passed.
struct CloseCase
{
    const char* name;
    const char* frames;
    bool scrollLayer;
    qint64 dueMs;
    const char* log;
    int displayItemsAfter;
};

std::ostream& operator<<(std::ostream& os, const CloseCase& c)
{
    return os << c.name;
}

class AutoClose : public ::testing::TestWithParam<CloseCase>
{
};

// Content and close both arrive at 1000, so a close of n seconds falls due at 1000 + n × 1000. For
// example, 5 s gives 6000 and 60000 s gives 60001000.
TEST_P(AutoClose, ClosesTheLayerWhenTheTimeRunsOut)
{
    const CloseCase& c = GetParam();
    SimLine line({{5, 0x21, 7}});
    line.receive(hex(c.frames), kFast, 1000);
    line.takeLog();
    // nextDeadlineMs names the pending close before any time passes, and is empty again once that
    // close has run.
    ASSERT_EQ(line.nextDeadlineMs(), std::optional<qint64>(c.dueMs));
    auto shown = [&] { return c.scrollLayer ? line.device(0).scrollShown : line.device(0).staticShown; };

    // One millisecond early the layer still shows and nothing is logged; at the due time itself it
    // closes and logs exactly one line.
    line.advance(c.dueMs - 1);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(line.takeLog().isEmpty());

    line.advance(c.dueMs);
    EXPECT_FALSE(shown());
    EXPECT_EQ(line.takeLog(), QStringList{QString::fromUtf8(c.log)});
    // Display items start at 7. Closing the scroll layer leaves 6 and closing the static layer
    // leaves 5.
    EXPECT_EQ(line.device(0).displayItems, c.displayItemsAfter);
    EXPECT_EQ(line.device(0).autoClosesRun, 1);
    EXPECT_EQ(line.nextDeadlineMs(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, AutoClose,
    ::testing::Values(CloseCase{"scrollText", "5A5BFF220000 000002 A3C1  5A5BFF24 00 0005 01", true, 6000,
                                "device 5: scroll layer closed after 5 s", 6},
                      CloseCase{"staticText",
                                "5A5BFF23 00 01 05 00 0096 30 05 D6D0FFA3C1  5A5BFF24 00 0002 00", false,
                                3000, "device 5: static layer closed after 2 s", 5},
                      CloseCase{"pictureToAQueue",
                                "5A5BFF88 02 0002 05 0096 30 01 00 00 FF000FF0  5A5BFF24 02 0001 00 0905",
                                false, 2000, "device 5: static layer closed after 1 s", 5},
                      CloseCase{"storedPictureOwnTime", "5A5BFF89 00 02 00 0003", false, 4000,
                                "device 5: static layer closed after 3 s", 5},
                      CloseCase{"storedMessageLongestTime", "5A5BFF85 00 07 00 00  5A5BFF24 00 EA60 01", true,
                                60001000, "device 5: scroll layer closed after 60000 s", 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimLine, AutoCloseForAnotherDeviceStartsNoTimer)
{
    SimLine line({{5, 0x21, 7}});
    // The scroll text reaches device 5. Both close orders, however, go to address 07 or to a queue
    // holding only 07, so device 5 starts no timer and keeps showing.
    line.receive(hex("5A5BFF220000 000002 A3C1  5A5B07 24 00 0005 01  5A5BFF24 01 0005 01 07"), kFast, 0);
    EXPECT_EQ(line.nextDeadlineMs(), std::nullopt);
    line.takeLog();
    line.advance(100000);
    EXPECT_TRUE(line.device(0).scrollShown);
    EXPECT_TRUE(line.takeLog().isEmpty());
}

TEST(SimLine, NewAutoCloseReplacesTheRunningOneOfItsLayer)
{
    SimLine line({{5, 0x21, 7}});
    // A 10 s close starts at 0. At 2000 a 3 s order for the same layer replaces it, so the close
    // falls at 2000 + 3000 = 5000 and nothing else runs at 10000.
    line.receive(hex("5A5BFF220000 000002 A3C1  5A5BFF24 00 000A 01"), kFast, 0);
    line.receive(hex("5A5BFF24 00 0003 01"), kFast, 2000);
    EXPECT_EQ(line.nextDeadlineMs(), std::optional<qint64>(5000));
    line.takeLog();
    line.advance(5000);
    EXPECT_EQ(line.takeLog(), QStringList{QStringLiteral("device 5: scroll layer closed after 3 s")});
    line.advance(20000);
    EXPECT_TRUE(line.takeLog().isEmpty());
}

// Zero seconds means keep showing: an order of 0 s, or a stored picture shown with 0 s, stops the timer.
TEST(SimLine, ZeroSecondsStopsTheRunningAutoClose)
{
    struct Step
    {
        const char* first;
        const char* second;
        bool scrollLayer;
    };
    // Each step first starts a 5 s close, then at 1000 sends a zero-second order: a close order of
    // 0 for the scroll layer, or a stored picture shown with 0 s for the static layer. Either
    // removes the deadline, and the layer is still shown at 100000.
    for (const Step& step :
         {Step{"5A5BFF220000 000002 A3C1  5A5BFF24 00 0005 01", "5A5BFF24 00 0000 01", true},
          Step{"5A5BFF23 00 01 05 00 0096 30 05 D6D0FFA3C1  5A5BFF24 00 0005 00", "5A5BFF89 00 02 00 0000",
               false}}) {
        SCOPED_TRACE(step.second);
        SimLine line({{5, 0x21, 7}});
        line.receive(hex(step.first), kFast, 0);
        line.receive(hex(step.second), kFast, 1000);
        EXPECT_EQ(line.nextDeadlineMs(), std::nullopt);
        line.takeLog();
        line.advance(100000);
        EXPECT_TRUE(step.scrollLayer ? line.device(0).scrollShown : line.device(0).staticShown);
        EXPECT_TRUE(line.takeLog().isEmpty());
    }
}

TEST(SimLine, EachLayerHasItsOwnTimer)
{
    // The scroll layer gets 2 s and the static layer 5 s in the same chunk at 0. The earlier
    // deadline is reported first, then the static one once the scroll layer has closed.
    SimLine line({{5, 0x21, 7}});
    line.receive(hex("5A5BFF220000 000002 A3C1  5A5BFF23 00 01 05 00 0096 30 05 D6D0FFA3C1"
                     "5A5BFF24 00 0002 01  5A5BFF24 00 0005 00"),
                 kFast, 0);
    line.takeLog();
    EXPECT_EQ(line.nextDeadlineMs(), std::optional<qint64>(2000));
    line.advance(2000);
    EXPECT_FALSE(line.device(0).scrollShown);
    EXPECT_TRUE(line.device(0).staticShown);
    EXPECT_EQ(line.nextDeadlineMs(), std::optional<qint64>(5000));
    line.advance(7000);
    EXPECT_FALSE(line.device(0).staticShown);
    // Both layers closed take display items from 7 to 7 − 1 − 2 = 4.
    EXPECT_EQ(line.device(0).displayItems, 4);
    EXPECT_EQ(line.takeLog(), (QStringList{QStringLiteral("device 5: scroll layer closed after 2 s"),
                                           QStringLiteral("device 5: static layer closed after 5 s")}));
}

// One long step of time: the closes are logged in the order they ran out, whatever the device order.
TEST(SimLine, ClosesOfSeveralDevicesInTheOrderTheyRanOut)
{
    // The device list has 7 before 3, but device 3's close at 2000 comes before device 7's at
    // 4000. A single advance to 10000 still logs them in that time order.
    SimLine line({{7, 0x21, 7}, {3, 0x21, 7}});
    line.receive(hex("5A5BFF23 00 01 05 00 0096 30 05 D6D0FFA3C1  5A5B07 24 00 0004 00"
                     "5A5BFF220000 000002 A3C1  5A5B03 24 00 0002 01"),
                 kFast, 0);
    line.takeLog();
    line.advance(10000);
    EXPECT_EQ(line.takeLog(), (QStringList{QStringLiteral("device 3: scroll layer closed after 2 s"),
                                           QStringLiteral("device 7: static layer closed after 4 s")}));
    // Each close acts only on its own device and layer: device 7 (index 0) lost only its static
    // layer, device 3 only its scroll layer.
    EXPECT_TRUE(line.device(0).scrollShown);
    EXPECT_FALSE(line.device(0).staticShown);
    EXPECT_FALSE(line.device(1).scrollShown);
    EXPECT_TRUE(line.device(1).staticShown);
}

// Bytes that arrive after the close ran out find the layer already closed, and show it again.
TEST(SimLine, CloseThatRanOutActsBeforeLaterBytes)
{
    SimLine line({{5, 0x21, 7}});
    // The 1 s close falls due at 1000, before the bytes at 1500. It is logged first, then the new
    // text shows the layer again with no timer left.
    line.receive(hex("5A5BFF220000 000002 A3C1  5A5BFF24 00 0001 01"), kFast, 0);
    line.takeLog();
    line.receive(hex("5A5BFF220000 000002 A3C1"), kFast, 1500);
    EXPECT_EQ(
        line.takeLog(),
        (QStringList{QStringLiteral("device 5: scroll layer closed after 1 s"),
                     QString::fromUtf8("to FF  0x22 scroll text refresh, large font, 2 bytes \"Ａ\"")}));
    EXPECT_TRUE(line.device(0).scrollShown);
    EXPECT_EQ(line.nextDeadlineMs(), std::nullopt);
}

// The caption report after the static close: display items without the static bit (5), the
// temporary picture still named in S[35].
TEST(SimLine, CaptionReportAfterTheStaticLayerClosed)
{
    SimLine line({{5, 0x21, 7}});
    line.receive(hex("5A5BFF23 00 01 05 00 0096 30 05 D6D0FFA3C1  5A5BFF24 00 0001 00"), kFast, 0);
    line.advance(1000);
    // The report comes 1 ms after the close. Its display items byte is 05 where the factory report
    // has 07, and the byte before FFFF is 01, not 00, still naming the picture.
    line.receive(hex("5A5B0584FE"), kFast, 1001);
    EXPECT_EQ(allReplies(line).toHex(' ').toUpper(),
              hex("000000 1A 0190 02 00 08 16 05 08 04 000000 001E 0000 00 00 0000"
                  "00 01E1 00 0000 90 00 0000 00 0000 30 01 FFFF 01")
                  .toHex(' ')
                  .toUpper());
}

} // namespace

namespace {

// A short message of one small cell whose first dot row is solid, with the picture trailer.
QByteArray smallPictureMessage(int slot)
{
    // One small cell holds 128 bytes (32 × 32 dots at 8 dots a byte); only the first 4 bytes, the
    // top row of 32 dots, are set.
    QByteArray dots(128, '\0');
    dots.replace(0, 4, hex("FFFFFFFF"));
    // The slot number is spliced in as a raw byte between the fixed parts of the frame.
    return hex("5A5BFF81010101") + char(slot) + hex("000001") + dots + hex("010101A1F2A1F5");
}

} // namespace

TEST(SimLine, StoredMessagesKeepTheirCellsAndKind)
{
    SimLine line({{5, 0x21, 7}});
    // The small message goes to slot 9 and the large one, with two cells of 288 bytes each, to
    // slot 0. Each slot keeps its cell count, its dots and whether it came as a picture.
    line.receive(smallPictureMessage(9), kFast, 0);
    // Large slot 0, two cells of typed text, shown at once.
    line.receive(hex("5A5BFF8101020000010002") + QByteArray(2 * 288, '\x0F') + hex("010202A1F2A1EEA1EE"), kFast, 1);
    const auto s = line.device(0);
    EXPECT_EQ(s.smallMessages[9].cells, 1);
    EXPECT_TRUE(s.smallMessages[9].picture);
    EXPECT_EQ(s.smallMessages[9].dots.left(5), hex("FFFFFFFF00"));
    EXPECT_EQ(s.smallMessages[9].dots.size(), 128);
    EXPECT_EQ(s.largeMessages[0].cells, 2);
    EXPECT_FALSE(s.largeMessages[0].picture);
    EXPECT_EQ(s.largeMessages[0].dots, QByteArray(2 * 288, '\x0F'));
    // Only the slot that was written changes; large slot 1 stays empty.
    EXPECT_TRUE(s.largeMessages[1].isEmpty());
    EXPECT_EQ(s.lastScrollOperation, 0x8400);
}

TEST(SimLine, ShortcutKeepsItsSegmentsAndABrokenBodyIsNotStored)
{
    SimLine line({{5, 0x21, 7}});
    // Shortcut 4 (slot 3), small, to a queue holding device 5, as the boot scroll.
    line.receive(hex("5A5BFF80030100 10 01 01") + hex("05") + hex("FE000004D6D0A3C1 FE01001D FE000000"), kFast, 0);
    auto s = line.device(0);
    const std::vector<sim::ShortcutSegment> expected{
        {false, 0, hex("D6D0A3C1")}, {true, 29, {}}, {false, 0, {}}};
    EXPECT_EQ(s.shortcuts[3].size, 1);
    EXPECT_EQ(s.shortcuts[3].segments, expected);
    EXPECT_EQ(s.bootShortcut, 3);
    // A text segment announcing more bytes than follow: the slot keeps what it had.
    line.receive(hex("5A5BFF8003000006 00 00 FE0000054142"), kFast, 1);
    s = line.device(0);
    EXPECT_EQ(s.shortcuts[3].segments, expected);
    EXPECT_EQ(line.takeLog().filter(QStringLiteral("body wrong")).size(), 1);
}
