#include "link/Addressing.h"
#include "link/CommandFrame.h"
#include "link/CommErrorTable.h"
#include "link/PortHolders.h"
#include "link/PortMap.h"
#include "link/SerialLink.h"
#include "link/TtyPort.h"

#include "common/Clock.h"
#include "FakePort.h"
#include "ManualClock.h"
#include "PtyPair.h"
#include "RecordingPrompter.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace {

// The test plays the device on the master side of a real pseudo-terminal.
class SerialLinkOverPty : public ::testing::Test
{
protected:
    SerialLinkOverPty() : link(ports, prompter, clock)
    {
        ports.set(1, pty.slavePath());
        link.setPortNumber(1);
    }

    // Answers from another thread after a pause, as a device does once the command has gone out.
    std::thread answerLater(QList<QByteArray> chunks, int gapMs)
    {
        return std::thread([this, chunks, gapMs] {
            for (const QByteArray& chunk : chunks) {
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
                pty.send(chunk);
            }
        });
    }

    PtyPair pty;
    PortMap ports;
    RecordingPrompter prompter;
    SystemClock clock;
    SerialLink link;
};

TEST_F(SerialLinkOverPty, ExactCountArrivingAtOnceIsTheReply)
{
    ASSERT_TRUE(link.OpenPort());
    std::thread device = answerLater({QByteArray::fromHex("012C7F")}, 20);
    EXPECT_EQ(link.ReceiveReply(3, 2000), "012C7F");
    device.join();
    EXPECT_EQ(link.LastReplyBytes().toHex(), "012c7f");
}

TEST_F(SerialLinkOverPty, WriteAndDrainReachTheDeviceAtTheChosenBaud)
{
    link.setSettings("9600,N,8,1");
    ASSERT_TRUE(link.OpenPort());
    EXPECT_EQ(pty.lineSpeed(), speed_t(B9600));
    link.WriteBytes(QByteArray::fromHex("5A5BFF177703"));
    link.DrainOutput();
    EXPECT_EQ(pty.read(6).toHex(' '), "5a 5b ff 17 77 03");
}

TEST_F(SerialLinkOverPty, SendAddressedWritesFrameThenQueueAndCloses)
{
    const QByteArray frame = CommandFrame::build(0xFF, CommandClass::DisplaySwitch, QByteArray::fromHex("000C03"));
    AddressTarget target{0xFF, 3, QByteArray::fromHex("032DC8")};
    ASSERT_TRUE(SendAddressed(link, frame, target));
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(pty.read(10).toHex(' '), "5a 5b ff 13 00 0c 03 03 2d c8");
}

TEST_F(SerialLinkOverPty, SecondProgramOnTheSamePortGetsInUse)
{
    ASSERT_TRUE(link.OpenPort());
    RecordingPrompter otherPrompter;
    SerialLink other(ports, otherPrompter, clock);
    other.setPortNumber(1);
    EXPECT_EQ(other.OpenPortReported(), CommError::PortInUse);
    ASSERT_EQ(otherPrompter.messages.size(), 1);
    EXPECT_EQ(otherPrompter.messages[0].text,
              QString::fromUtf8("串口已被占用\r\n设备 %1 正被另一个程序使用。").arg(pty.slavePath()));
    EXPECT_EQ(otherPrompter.messages[0].title, QString::fromUtf8("错误"));
    link.ClosePort();
    EXPECT_EQ(other.OpenPortReported(), CommError::None);
}

// A program that takes no lock, holding the port: cat reading the line.
TEST_F(SerialLinkOverPty, PortHeldByAProgramWithoutALockIsRefusedNamingIt)
{
    QProcess cat;
    cat.setStandardInputFile(pty.slavePath());
    cat.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(cat.waitForStarted());
    const QString pid = QString::number(cat.processId());

    struct stat st{};
    ASSERT_EQ(::stat(pty.slavePath().toLocal8Bit().constData(), &st), 0);
    // This test holds the pty's master as well as its slave: the far end of the line, no rival.
    for (pid_t self : {::getpid(), pid_t(0)}) {
        const std::vector<PortHolder> holders = otherPortHolders(st.st_rdev, self);
        ASSERT_EQ(holders.size(), 1u) << self;
        EXPECT_EQ(holders[0].program, "cat");
        EXPECT_EQ(QString::number(holders[0].pid), pid);
    }

    EXPECT_EQ(link.OpenPortReported(), CommError::PortHeld);
    EXPECT_FALSE(link.isOpen());
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, QString::fromUtf8("串口已被占用：程序 cat（进程号 %1）正在使用 %2。\r\n请先关闭这个程序再发送。")
                                             .arg(pid, pty.slavePath()));
    EXPECT_EQ(prompter.messages[0].title, QString::fromUtf8("错误"));

    cat.kill();
    ASSERT_TRUE(cat.waitForFinished());
    EXPECT_TRUE(otherPortHolders(st.st_rdev, ::getpid()).empty());
    EXPECT_EQ(link.OpenPortReported(), CommError::None);
}

// The link on a port of the test's own and a test clock: the reply rules and the write faults,
// with time that moves only by the link's own waits.
class SerialLinkOnTestClock : public ::testing::Test
{
protected:
    SerialLinkOnTestClock() : line(clock), link(ports, prompter, clock)
    {
        link.setPortFactory([this](const QString&) { return std::make_unique<FakePort>(line); });
        link.setPortNumber(1);
    }

    ManualClock clock;
    FakePort::Line line;
    PortMap ports;
    RecordingPrompter prompter;
    SerialLink link;
};

TEST_F(SerialLinkOnTestClock, AnswerBeforeTheWaitCountsOnlyAfterACommand)
{
    ASSERT_TRUE(link.OpenPort());
    // Input that came with no command written is discarded when the wait begins.
    line.deliver(0, QByteArray::fromHex("99"));
    EXPECT_EQ(link.ReceiveReply(1, 60), "Err");
    EXPECT_EQ(link.LastReplyBytes(), QByteArray(1, '\0'));

    // A stale byte before the command is discarded by the write; a quick answer after it is kept.
    line.deliver(0, QByteArray::fromHex("AA"));
    ASSERT_TRUE(link.WriteBytes(QByteArray::fromHex("5A5BFFAB0000")));
    line.deliver(0, QByteArray::fromHex("99"));
    EXPECT_EQ(link.ReceiveReply(1, 200), "99");

    // A second wait without a command starts from an empty input.
    line.deliver(0, QByteArray::fromHex("99"));
    EXPECT_EQ(link.ReceiveReply(1, 60), "Err");
}

struct ReplyCase
{
    const char* name;
    QList<std::pair<int, const char*>> arrivals; // ms after the wait starts, bytes
    int count;
    int timeoutMs;
    int allowanceMs;
    const char* expected;
    qint64 longestMs; // the wait never takes longer
};

class ReplyWait : public SerialLinkOnTestClock, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(ReplyWait, EndsAsTheRulesSay)
{
    const ReplyCase& c = GetParam();
    ASSERT_TRUE(link.OpenPort());
    ASSERT_TRUE(link.WriteBytes(QByteArray::fromHex("5A5BFF84FE")));
    for (const auto& [at, hex] : c.arrivals)
        line.deliver(at, QByteArray::fromHex(hex));
    const qint64 start = clock.nowMs();
    EXPECT_EQ(link.ReceiveReply(c.count, c.timeoutMs, c.allowanceMs), QString::fromLatin1(c.expected));
    EXPECT_LE(clock.nowMs() - start, c.longestMs);
    if (QByteArrayView(c.expected) == "Err") {
        EXPECT_EQ(link.LastReplyBytes(), QByteArray(c.count, '\0'));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyWait,
    ::testing::Values(
        ReplyCase{"ExactCountAtOnce", {{20, "012C7F"}}, 3, 2000, 0, "012C7F", 20},
        ReplyCase{"SingleByteAsTwoDigits", {{5, "05"}}, 1, 450, 0, "05", 5},
        // Five bytes 40 ms apart take 200 ms, twice the time-out: each byte restarts it.
        ReplyCase{"TrickleBeyondTheTimeOut",
                  {{40, "01"}, {80, "02"}, {120, "03"}, {160, "04"}, {200, "05"}}, 5, 100, 0, "0102030405", 200},
        ReplyCase{"OneByteTooMany", {{10, "99AA"}}, 1, 80, 0, "Err", 200},
        ReplyCase{"TooFewBytes", {{10, "0102"}}, 3, 80, 0, "Err", 200},
        // A noisy line never lets the time-out run out; the whole wait is bounded all the same.
        ReplyCase{"NoiseIsBounded",
                  {{1000, "AAAA"}, {2000, "AA"}, {3000, "AA"}, {4000, "AA"}, {5000, "AA"}, {6000, "AA"}},
                  1, 1550, 0, "Err", 2 * 1550 + 50},
        // A device that answers after a data block has crossed the line.
        ReplyCase{"AllowanceCoversTheLine", {{4000, "99"}}, 1, 100, 5000, "99", 4000},
        ReplyCase{"WithoutAllowanceTheSameAnswerIsLate", {{4000, "99"}}, 1, 100, 0, "Err", 200}),
    [](const auto& info) { return std::string(info.param.name); });

struct AckCase
{
    const char* name;
    QList<std::pair<int, const char*>> arrivals; // ms after the wait starts, bytes
    int allowanceMs;
    int expected;     // devices that acknowledged; 0 none; -1 anything else came
    qint64 longestMs; // the wait never takes longer
};

class BroadcastAcknowledgements : public SerialLinkOnTestClock, public ::testing::WithParamInterface<AckCase>
{
};

// A broadcast reaches every device on the line, and each answers 0x99 when it has acted.
TEST_P(BroadcastAcknowledgements, CountTheDevicesOrFail)
{
    const AckCase& c = GetParam();
    ASSERT_TRUE(link.OpenPort());
    line.deliver(0, QByteArray::fromHex("99")); // stale, before the command: never counted
    ASSERT_TRUE(link.WriteBytes(QByteArray::fromHex("5A5BFFAB0101")));
    for (const auto& [at, hex] : c.arrivals)
        line.deliver(at, QByteArray::fromHex(hex));
    const qint64 start = clock.nowMs();
    EXPECT_EQ(link.ReceiveAcknowledgements(char(0x99), 1550, c.allowanceMs), c.expected);
    EXPECT_LE(clock.nowMs() - start, c.longestMs);
    if (c.expected > 0) {
        EXPECT_EQ(link.LastReplyBytes(), QByteArray(c.expected, char(0x99)));
    }
}

// At 115200 baud the line must stay quiet 100 ms after an answer before the wait ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, BroadcastAcknowledgements,
    ::testing::Values(AckCase{"OneDevice", {{5, "99"}}, 0, 1, 5 + 100 + 50},
                      AckCase{"TwoDevicesOneAfterTheOther", {{5, "99"}, {6, "99"}}, 0, 2, 6 + 100 + 50},
                      AckCase{"TenDevicesInOneBurst", {{3, "99999999999999999999"}}, 0, 10, 3 + 100 + 50},
                      AckCase{"TenDevicesSpreadOut",
                              {{10, "99"}, {40, "99"}, {70, "99"}, {100, "99"}, {130, "99"},
                               {160, "9999"}, {190, "99"}, {220, "9999"}}, 0, 10, 220 + 100 + 50},
                      AckCase{"NoDevice", {}, 0, 0, 1550},
                      AckCase{"OneDeviceCorrupts", {{5, "99"}, {6, "66"}}, 0, -1, 6 + 100 + 50},
                      AckCase{"NoiseOnly", {{5, "AA"}}, 0, -1, 5 + 100 + 50},
                      // Noise that never lets the line go quiet still ends at the time-out.
                      AckCase{"EndlessNoise",
                              {{50, "99"}, {140, "AA"}, {230, "AA"}, {320, "AA"}, {410, "AA"}, {500, "AA"},
                               {590, "AA"}, {680, "AA"}, {770, "AA"}, {860, "AA"}, {950, "AA"}, {1040, "AA"},
                               {1130, "AA"}, {1220, "AA"}, {1310, "AA"}, {1400, "AA"}, {1490, "AA"}, {1580, "AA"}},
                              0, -1, 1550 + 50},
                      // An answer after the line went quiet belongs to no device of this command.
                      AckCase{"LateStragglerIsNotCounted", {{5, "99"}, {400, "66"}}, 0, 1, 5 + 100 + 50},
                      AckCase{"AllowanceCoversTheLine", {{4000, "99"}, {4001, "99"}}, 5000, 2, 4001 + 100 + 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialLinkOnTestClock, PortClosedUnderTheWaitEndsItAtOnce)
{
    ASSERT_TRUE(link.OpenPort());
    ASSERT_TRUE(link.WriteBytes(QByteArray::fromHex("5A5BFF84FE")));
    link.setCheckpoint([this] {
        link.ClosePort();
        return true;
    });
    const qint64 start = clock.nowMs();
    EXPECT_EQ(link.ReceiveReply(3, 5550), "Err");
    EXPECT_LE(clock.nowMs() - start, 50);
}

struct WriteFault
{
    const char* name;
    qint64 failAfterBytes;
    int failCode;
    bool stalled;
    const char* message;
    qint64 longestMs;
};

class WriteFaults : public SerialLinkOnTestClock, public ::testing::WithParamInterface<WriteFault>
{
};

TEST_P(WriteFaults, EndTheCommandWithOneMessage)
{
    const WriteFault& f = GetParam();
    line.failAfterBytes = f.failAfterBytes;
    line.failCode = f.failCode;
    line.stalled = f.stalled;
    int missingSteps = 0;
    link.setPortMissingHandler([&] { ++missingSteps; });
    ASSERT_TRUE(link.OpenPort());

    const qint64 start = clock.nowMs();
    EXPECT_FALSE(link.WriteBytes(QByteArray(10, 'x')));
    EXPECT_LE(clock.nowMs() - start, f.longestMs);
    EXPECT_FALSE(link.isOpen());
    EXPECT_TRUE(link.failed());
    // Whatever the command tries next fails quietly: the operator hears of the fault once.
    EXPECT_FALSE(link.WriteBytes(QByteArray(2, 'y')));
    EXPECT_FALSE(link.DrainOutput());
    EXPECT_EQ(link.ReceiveReply(1, 1550), "Err");
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, QString::fromUtf8(f.message));
    EXPECT_EQ(prompter.messages[0].title, QString::fromUtf8("错误"));
    EXPECT_EQ(missingSteps, f.failCode == CommError::PortMissing && !f.stalled ? 1 : 0);

    // The next command starts afresh on a port that works again.
    line.failAfterBytes = -1;
    line.stalled = false;
    ASSERT_TRUE(link.OpenPort());
    EXPECT_FALSE(link.failed());
    EXPECT_TRUE(link.WriteBytes(QByteArray::fromHex("5A5B")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFaults,
    ::testing::Values(
        WriteFault{"AdapterUnplugged", 4, CommError::PortMissing, false,
                   "该串口不存在！\r\n找不到设备 /dev/ttyUSB0，请检查它是否已插好。", 0},
        WriteFault{"WriteRefused", 0, CommError::WriteFailed, false, "向串口 /dev/ttyUSB0 写入数据失败，发送已中止。", 0},
        // At 115200 baud a full kernel buffer drains in 356 ms; two seconds more is the margin.
        WriteFault{"FarEndStopsReading", -1, 0, true,
                   "串口 /dev/ttyUSB0 的数据发送停滞：线路另一端长时间没有接收数据，发送已中止。\r\n请检查连接线和串口设备。",
                   356 + 2000 + 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialLinkOnTestClock, SendAddressedStopsBeforeTheQueueWhenTheFrameFails)
{
    line.failAfterBytes = 0;
    const AddressTarget target{0xFF, 2, QByteArray::fromHex("0509")};
    EXPECT_FALSE(SendAddressed(link, CommandFrame::build(0xFF, CommandClass::DisplaySwitch, {0x00, 0x0C, 0x02}), target));
    EXPECT_TRUE(line.written.isEmpty());
    EXPECT_EQ(prompter.messages.size(), 1);
}

TEST_F(SerialLinkOnTestClock, TransferFollowsTheLineRate)
{
    link.setSettings("9600,N,8,1");
    ASSERT_TRUE(link.OpenPort());
    ASSERT_TRUE(link.WriteBytes(QByteArray(9600, 'x'))); // ten seconds on a 9600-baud line
    EXPECT_EQ(link.msStillOnLine(), 10000);
    clock.advance(4000);
    const TransferEstimate t = link.transfer();
    EXPECT_EQ(t.total, 9600);
    EXPECT_EQ(t.onLine, 3840);
    EXPECT_EQ(t.msLeft, 6000);
    EXPECT_EQ(link.msStillOnLine(), 6000);
    EXPECT_EQ(link.bytesWritten(), 9600);
}

TEST(SerialLinkOpen, MissingDeviceRunsThePortMissingStepBeforeTheMessage)
{
    PortMap ports;
    ports.set(9, "/dev/captiondesk-no-such-port");
    RecordingPrompter prompter;
    SystemClock clock;
    SerialLink link(ports, prompter, clock);
    link.setPortNumber(9);
    int messagesWhenHandlerRan = -1;
    link.setPortMissingHandler([&] { messagesWhenHandlerRan = int(prompter.messages.size()); });
    EXPECT_FALSE(link.OpenPort());
    EXPECT_EQ(messagesWhenHandlerRan, 0);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text,
              QString::fromUtf8("该串口不存在！\r\n找不到设备 /dev/captiondesk-no-such-port，请检查它是否已插好。"));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Critical);
}

TEST(SerialLinkOpen, NotATtyAndUnsupportedBaud)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain-file");
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TtyPort port;
    EXPECT_EQ(port.open(plain, 115200), CommError::BadDevice);
    EXPECT_EQ(port.open(plain, 12345), CommError::BaudUnsupported);
}

TEST(SerialLinkOpen, DeviceTheUserMayNotOpenGetsTheDialoutAdvice)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens every device node";
    PtyPair pty;
    ASSERT_EQ(::chmod(pty.slavePath().toLocal8Bit().constData(), 0), 0);
    TtyPort port;
    EXPECT_EQ(port.open(pty.slavePath(), 115200), CommError::AccessDenied);
}

TEST(SerialLinkOpen, OpenFailuresMapToTheirCodes)
{
    const std::pair<int, int> cases[] = {{ENOENT, CommError::PortMissing},   {ENODEV, CommError::PortMissing},
                                         {ENXIO, CommError::PortMissing},    {EACCES, CommError::AccessDenied},
                                         {EPERM, CommError::AccessDenied},   {EBUSY, CommError::PortInUse},
                                         {EIO, CommError::HardwareUnavailable}};
    for (const auto& [err, code] : cases)
        EXPECT_EQ(TtyPort::openErrorCode(err), code) << err;
}

TEST(HexText, RoundTripAndRejects)
{
    EXPECT_EQ(toHexText(QByteArray::fromHex("00ff0a")), "00FF0A");
    bool ok = false;
    EXPECT_EQ(fromHexText("A3c1", &ok).toHex(), "a3c1");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(fromHexText("A3C", &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(fromHexText("G0", &ok).isEmpty());
    EXPECT_FALSE(ok);
}

} // namespace
