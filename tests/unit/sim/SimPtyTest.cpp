/*
 * Exercises the SimPty simulator through its pseudo-terminal: each test starts it through the
 * fixture, opens the slave path the way a program opens a serial port, and writes hex frames. It
 * then checks the bytes that come back, together with the simulator's received buffer, log, line
 * speed and per-device state. The Port helper owns one descriptor and applies raw termios at a
 * chosen speed, so a test can change speed mid-line or close and reopen. Every wait is bounded by
 * kWaitMs, through poll or the simulator's waitForReceived and waitForLog.
 */
#include "sim/SimPty.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <mutex>

using sim::DeviceConfig;
using sim::Fault;
using sim::SimPty;

namespace {

constexpr int kWaitMs = 5000; // generous: the machine is shared with other builds

// QByteArray::fromHex skips characters that are not hex digits, so frames written with spaces
// between their fields or between frames come out as one unbroken byte string.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// The program's side of the line, opened the way a serial port is: plain termios, raw 8N1.
class Port
{
public:
    // O_NOCTTY keeps the slave from becoming the test process's controlling terminal, and
    // O_CLOEXEC keeps the descriptor out of any child process. The speed is set only if the open
    // worked; otherwise m_fd stays negative and isOpen reports false.
    Port(const QString& path, speed_t speed)
    {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0)
            setSpeed(speed);
    }
    ~Port()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted so that exactly one object closes the descriptor in its destructor.
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Starts from the line's current attributes, and cfmakeraw turns off echo, canonical input and
    // output processing and sets 8 bits without parity. Both directions get the same speed,
    // applied at once with TCSANOW, which is how a test switches rate on an already open port.
    void setSpeed(speed_t speed)
    {
        termios tio{};
        ::tcgetattr(m_fd, &tio);
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        ::tcsetattr(m_fd, TCSANOW, &tio);
    }

    // True only if the whole buffer went out in one call; a short write or -1 gives false.
    bool write(const QByteArray& bytes)
    {
        return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Reads until count bytes have come or nothing more comes within timeoutMs.
    QByteArray read(int count, int timeoutMs)
    {
        QByteArray bytes;
        // Each poll waits up to timeoutMs afresh, so bytes that trickle in can stretch the total
        // well past timeoutMs. One read takes up to 256 bytes, so the result can hold more than
        // count if more was already waiting. A timeout, poll error, EOF or read error ends the
        // loop with whatever has arrived, and the caller's comparison shows a short result.
        while (bytes.size() < count) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            char buffer[256];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, int(n));
        }
        return bytes;
    }

private:
    int m_fd = -1;
};

class SimPtyTest : public ::testing::Test
{
protected:
    // A fatal assertion here returns only from start, but gtest still marks the test failed. The
    // slave path must lie under /dev/pts/, the pseudo-terminal directory.
    void start(std::vector<DeviceConfig> devices = {DeviceConfig{5, 0x12, 7}})
    {
        m_pty = std::make_unique<SimPty>(std::move(devices));
        QString error;
        ASSERT_TRUE(m_pty->start(&error)) << error.toStdString();
        ASSERT_TRUE(m_pty->slavePath().startsWith(QStringLiteral("/dev/pts/")));
    }

    // Ports are locals of the test body, so they close before the fixture destroys the simulator.
    std::unique_ptr<SimPty> m_pty;
};

// A six-byte frame gets a one-byte reply. Once waitForReceived has seen six bytes, received()
// holds exactly that frame, and lineBaud reports the speed the Port set on its side.
TEST_F(SimPtyTest, AnswersAnAddressQuery)
{
    start();
    Port port(m_pty->slavePath(), B115200);
    ASSERT_TRUE(port.isOpen());
    ASSERT_TRUE(port.write(hex("5A5BFF120000")));
    EXPECT_EQ(port.read(1, kWaitMs), hex("05"));
    EXPECT_TRUE(m_pty->waitForReceived(6, kWaitMs));
    EXPECT_EQ(m_pty->received(), hex("5A5BFF120000"));
    EXPECT_EQ(m_pty->lineBaud(), 115200);
}

// The reply is 3 + 39 = 42 bytes. The first read returns exactly three only if the second part is
// not yet waiting when it runs, because a single read can take up to 256 bytes.
TEST_F(SimPtyTest, CaptionReportArrivesInTwoParts)
{
    start();
    Port port(m_pty->slavePath(), B115200);
    ASSERT_TRUE(port.write(hex("5A5B0584FE")));
    EXPECT_EQ(port.read(3, kWaitMs), hex("000000"));
    EXPECT_EQ(port.read(39, kWaitMs).size(), 39);
}

// The test waits until all seven bytes have arrived before looking at device(0), so the state
// change is read only after the whole frame is in.
TEST_F(SimPtyTest, StateChangesAreVisibleOnceTheBytesAreReceived)
{
    start();
    Port port(m_pty->slavePath(), B115200);
    ASSERT_TRUE(port.write(hex("5A5BFF13000C00")));
    ASSERT_TRUE(m_pty->waitForReceived(7, kWaitMs));
    EXPECT_EQ(m_pty->device(0).displayItems, 5);
    EXPECT_TRUE(m_pty->log().contains(QStringLiteral("to FF  0x13 display switch code 12")));
}

// The frame sent at 9600 is logged as ignored and gets no answer, yet it still counts in
// received(): 6 + 6 = 12 bytes. Only the frame sent after the switch to 115200 is answered.
TEST_F(SimPtyTest, WrongLineSpeedIsIgnoredAndTheRightOneAnswered)
{
    start();
    Port port(m_pty->slavePath(), B9600);
    ASSERT_TRUE(port.write(hex("5A5BFF120000")));
    EXPECT_TRUE(m_pty->waitForLog(QStringLiteral("bytes at 9600 baud ignored: device listens at 115200"), kWaitMs));
    port.setSpeed(B115200);
    ASSERT_TRUE(port.write(hex("5A5BFF100102")));
    // Only the answer to the second query: the first was never heard.
    EXPECT_EQ(port.read(1, kWaitMs), hex("12"));
    EXPECT_EQ(m_pty->received().size(), 12);
}

// The program changes the devices' rate, closes the port and opens it again at the new rate.
TEST_F(SimPtyTest, BaudChangeThenReopenAtTheNewRate)
{
    // The inner scope closes the first Port before the second one opens. The reopen at B9600 gets
    // an answer, which shows the device now listens at the rate it was just given.
    start();
    {
        Port port(m_pty->slavePath(), B115200);
        ASSERT_TRUE(port.write(hex("5A5BFF177703")));
        ASSERT_TRUE(m_pty->waitForReceived(6, kWaitMs));
    }
    EXPECT_EQ(m_pty->device(0).baudCode, 3);
    Port port(m_pty->slavePath(), B9600);
    ASSERT_TRUE(port.write(hex("5A5BFF120000")));
    EXPECT_EQ(port.read(1, kWaitMs), hex("05"));
}

// Each fault is set before the frame whose reply it changes. Late with 50 shows up as a 50 ms note
// in the log line. Silent sends nothing, so its check waits on the log instead of reading, and
// setting None brings back the normal reply.
TEST_F(SimPtyTest, FaultsApplyToTheNextReply)
{
    start();
    Port port(m_pty->slavePath(), B115200);
    m_pty->setFault(Fault::Corrupt);
    ASSERT_TRUE(port.write(hex("5A5BFFAB0101")));
    EXPECT_EQ(port.read(1, kWaitMs), hex("66"));
    m_pty->setFault(Fault::Late, 50);
    ASSERT_TRUE(port.write(hex("5A5BFFAB0000")));
    EXPECT_EQ(port.read(1, kWaitMs), hex("99"));
    EXPECT_TRUE(m_pty->log().contains(QStringLiteral("  reply from device 5: 99 (50 ms late)")));
    m_pty->setFault(Fault::Silent);
    ASSERT_TRUE(port.write(hex("5A5BFF120000")));
    EXPECT_TRUE(m_pty->waitForLog(QStringLiteral("  device 5 is silent: 05 not sent"), kWaitMs));
    m_pty->setFault(Fault::None);
    ASSERT_TRUE(port.write(hex("5A5BFF100102")));
    EXPECT_EQ(port.read(1, kWaitMs), hex("12"));
}

// The sink is installed before any frame, so it sees the whole log. Comparing it with log() and
// then with the exact two lines shows that log holds only the query and its reply.
TEST_F(SimPtyTest, LogSinkSeesEveryLine)
{
    start();
    std::mutex mutex;
    QStringList seen;
    // The mutex guards seen because the sink runs on the simulator's thread while the test reads
    // the list afterwards.
    m_pty->setLogSink([&](const QString& line) {
        std::lock_guard lock(mutex);
        seen << line;
    });
    Port port(m_pty->slavePath(), B115200);
    ASSERT_TRUE(port.write(hex("5A5BFF120000")));
    EXPECT_EQ(port.read(1, kWaitMs), hex("05"));
    m_pty->stop(); // the sink runs on the simulator's thread; after stop it has run for every line
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, m_pty->log());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("to FF  0x12 address query"), QStringLiteral("  reply from device 5: 05")}));
}

TEST_F(SimPtyTest, RawLineBeforeTheProgramSetsItUp)
{
    start();
    // Opened without any termios change. A cooked line would turn the LF of "new address 10" into
    // CR LF on the way out and echo the device's reply back to it.
    const int fd = ::open(m_pty->slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Both frames go out in a single write, and received() must then equal all twelve bytes
    // unchanged, so nothing on the line altered them on the way in.
    const QByteArray frames = hex("5A5BFF11000A 5A5BFF120000");
    ASSERT_EQ(::write(fd, frames.constData(), size_t(frames.size())), frames.size());
    pollfd p{fd, POLLIN, 0};
    // Only one reply byte is read; it must be the bare LF, with no CR added in front and nothing
    // echoed before it.
    ASSERT_EQ(::poll(&p, 1, kWaitMs), 1);
    char reply = 0;
    ASSERT_EQ(::read(fd, &reply, 1), 1);
    ::close(fd);
    EXPECT_EQ(reply, '\x0A');
    EXPECT_EQ(m_pty->device(0).address, 10);
    EXPECT_EQ(m_pty->received(), frames);
}

// Nothing is written after the order: only the device's own timer can close the layer.
TEST_F(SimPtyTest, AutomaticCloseRunsOutWithoutFurtherBytes)
{
    start();
    Port port(m_pty->slavePath(), B115200);
    // All eleven bytes must arrive before scrollShown is checked, so the layer is known to be open
    // before the close order goes out.
    ASSERT_TRUE(port.write(hex("5A5BFF220000 000002 A3C1")));
    ASSERT_TRUE(m_pty->waitForReceived(11, kWaitMs));
    EXPECT_TRUE(m_pty->device(0).scrollShown);
    ASSERT_TRUE(port.write(hex("5A5BFF24 00 0001 01")));
    // This wait gets twice the usual limit because the close depends on the device's own
    // one-second timer as well as on the line.
    EXPECT_TRUE(m_pty->waitForLog(QStringLiteral("device 5: scroll layer closed after 1 s"), 2 * kWaitMs));
    EXPECT_FALSE(m_pty->device(0).scrollShown);
    EXPECT_EQ(m_pty->device(0).autoClosesRun, 1);
}

// A second start on an instance that is already running fails and puts the text "already started"
// in the error.
TEST_F(SimPtyTest, StartTwiceFails)
{
    start();
    QString error;
    EXPECT_FALSE(m_pty->start(&error));
    EXPECT_EQ(error, QStringLiteral("already started"));
}

} // namespace
