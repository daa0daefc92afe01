#include "link/Addressing.h"
#include "link/CommandFrame.h"
#include "link/CommErrorTable.h"
#include "link/PortMap.h"
#include "link/SerialLink.h"
#include "link/TtyPort.h"

#include "common/Clock.h"
#include "PtyPair.h"
#include "RecordingPrompter.h"

#include <QDir>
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

TEST_F(SerialLinkOverPty, SingleBytesAsTwoUpperCaseDigits)
{
    ASSERT_TRUE(link.OpenPort());
    std::thread first = answerLater({QByteArray::fromHex("05")}, 20);
    EXPECT_EQ(link.ReceiveReply(1, 2000), "05");
    first.join();
    std::thread second = answerLater({QByteArray::fromHex("AB")}, 20);
    EXPECT_EQ(link.ReceiveReply(1, 2000), "AB");
    second.join();
}

TEST_F(SerialLinkOverPty, ByteBeforeTheWaitIsDiscarded)
{
    ASSERT_TRUE(link.OpenPort());
    pty.send(QByteArray::fromHex("99"));
    pty.read(0, 50); // let the byte reach the program's side
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(link.ReceiveReply(1, 60), "Err");
    EXPECT_EQ(link.LastReplyBytes(), QByteArray(1, '\0'));
}

TEST_F(SerialLinkOverPty, QuickAnswerBeforeTheWaitStartsIsKept)
{
    ASSERT_TRUE(link.OpenPort());
    link.WriteBytes(QByteArray::fromHex("5A5BFFAB0000"));
    ASSERT_EQ(pty.read(6).size(), 6);
    pty.send(QByteArray::fromHex("99"));
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the answer is in before the wait
    EXPECT_EQ(link.ReceiveReply(1, 200), "99");
}

TEST_F(SerialLinkOverPty, StaleByteBeforeTheCommandIsDiscarded)
{
    ASSERT_TRUE(link.OpenPort());
    pty.send(QByteArray::fromHex("99"));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    link.WriteBytes(QByteArray::fromHex("5A5BFFAB0000"));
    EXPECT_EQ(link.ReceiveReply(1, 60), "Err");
}

TEST_F(SerialLinkOverPty, SecondWaitWithoutACommandStartsEmpty)
{
    ASSERT_TRUE(link.OpenPort());
    link.WriteBytes(QByteArray::fromHex("5A5BFF84FE"));
    pty.send(QByteArray::fromHex("0102030405"));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(link.ReceiveReply(3, 200), "Err"); // five bytes where three were expected
    pty.send(QByteArray::fromHex("AA"));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(link.ReceiveReply(1, 60), "Err");
}

TEST_F(SerialLinkOverPty, OneByteTooManyIsErrAndZeroes)
{
    ASSERT_TRUE(link.OpenPort());
    std::thread device = answerLater({QByteArray::fromHex("99AA")}, 10);
    EXPECT_EQ(link.ReceiveReply(1, 80), "Err");
    device.join();
    EXPECT_EQ(link.LastReplyBytes(), QByteArray(1, '\0'));
}

TEST_F(SerialLinkOverPty, TrickleWithShortGapsSucceedsBeyondTheTimeOut)
{
    ASSERT_TRUE(link.OpenPort());
    // Five bytes 40 ms apart take 200 ms in all, far more than the 100 ms time-out.
    QList<QByteArray> chunks;
    for (char b : QByteArray::fromHex("0102030405"))
        chunks.append(QByteArray(1, b));
    std::thread device = answerLater(chunks, 40);
    EXPECT_EQ(link.ReceiveReply(5, 100), "0102030405");
    device.join();
}

TEST_F(SerialLinkOverPty, TimeOutZeroesLastReply)
{
    ASSERT_TRUE(link.OpenPort());
    std::thread device = answerLater({QByteArray::fromHex("0102")}, 10);
    EXPECT_EQ(link.ReceiveReply(3, 80), "Err");
    device.join();
    EXPECT_EQ(link.LastReplyBytes(), QByteArray(3, '\0'));
}

TEST_F(SerialLinkOverPty, WindowEventsRunWhileTheReplyIsAwaited)
{
    int pumped = 0;
    link.setEventPump([&pumped] { ++pumped; });
    ASSERT_TRUE(link.OpenPort());
    std::thread device = answerLater({QByteArray::fromHex("01")}, 300);
    EXPECT_EQ(link.ReceiveReply(1, 1000), "01");
    device.join();
    EXPECT_GE(pumped, 4); // at least every 50 ms of the 300 ms wait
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
    EXPECT_EQ(otherPrompter.messages[0].text, QString::fromUtf8("串口已被占用"));
    EXPECT_EQ(otherPrompter.messages[0].title, QString::fromUtf8("错误"));
    link.ClosePort();
    EXPECT_EQ(other.OpenPortReported(), CommError::None);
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
    EXPECT_EQ(prompter.messages[0].text, QString::fromUtf8("该串口不存在！"));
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
