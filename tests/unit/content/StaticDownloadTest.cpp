// The static download's transfer and its refusals, against a device at the far end of a line that
// runs on a test clock: the device hears each write only once it has crossed the line at the
// line's speed, then takes its own time to answer. No test waits for real.
#include "content/StaticDownload.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "imaging/DotMatrix.h"
#include "imaging/WorkCanvas.h"
#include "link/CommErrorTable.h"
#include "link/PortMap.h"
#include "link/SerialLink.h"
#include "link/SerialPort.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

class TestClock final : public Clock
{
public:
    qint64 nowMs() const override { return now; }
    void pause(int ms) override { now += ms; }
    qint64 now = 0;
};

// What the operator sees, in order: the please-wait window's steps and the message boxes.
struct Screen final : public Prompter, public DownloadProgress
{
    QStringList seen;

    MsgAnswer message(const MessageRequest& request) override
    {
        seen << QStringLiteral("message ") + request.text;
        return request.defaultAnswer;
    }
    QString openFile(const FileRequest&) override { return QString(); }
    QString saveFile(const SaveRequest&) override { return QString(); }
    void show() override { seen << QStringLiteral("show"); }
    void followBlock() override { seen << QStringLiteral("follow"); }
    void hide() override { seen << QStringLiteral("hide"); }
};

// The device's side: the answer to each write (by its number), due this long after the write has
// crossed the line; a write number that fails.
struct FarEnd
{
    explicit FarEnd(TestClock& c) : clock(c) {}

    TestClock& clock;
    int baud = 38400;
    QList<std::optional<std::pair<QByteArray, int>>> answers;
    int failingWrite = -1;

    QList<QByteArray> heard;
    struct Due
    {
        qint64 atMs;
        QByteArray bytes;
    };
    QList<Due> pending;
    QByteArray input;

    void deliver()
    {
        for (qsizetype i = 0; i < pending.size();) {
            if (pending[i].atMs <= clock.now) {
                input += pending[i].bytes;
                pending.removeAt(i);
            } else {
                ++i;
            }
        }
    }
};

class LinePort : public SerialPort
{
public:
    explicit LinePort(FarEnd& far) : m_far(far) {}

    int open(const QString&, int) override
    {
        m_open = true;
        return CommError::None;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    qint64 write(const char* data, qint64 size, int) override
    {
        const int number = int(m_far.heard.size());
        if (number == m_far.failingWrite)
            return -1;
        m_far.heard.append(QByteArray(data, size));
        const qint64 crossedMs = m_far.clock.now + size * 10 * 1000 / m_far.baud;
        if (number < m_far.answers.size() && m_far.answers[number])
            m_far.pending.append({crossedMs + m_far.answers[number]->second, m_far.answers[number]->first});
        return size;
    }
    int outputPending() override { return 0; }
    void drain() override {}
    int inputCount() override
    {
        m_far.deliver();
        return int(m_far.input.size());
    }
    void discardInput() override
    {
        m_far.deliver();
        m_far.input.clear();
    }
    QByteArray takeInput() override
    {
        m_far.deliver();
        return std::exchange(m_far.input, QByteArray());
    }
    bool waitForInput(int timeoutMs) override
    {
        qint64 next = m_far.clock.now + timeoutMs;
        for (const FarEnd::Due& d : m_far.pending)
            next = std::min(next, std::max(d.atMs, m_far.clock.now));
        m_far.clock.now = next;
        return inputCount() > 0;
    }
    int lastError() const override { return CommError::WriteFailed; }

private:
    FarEnd& m_far;
    bool m_open = false;
};

class Transfer : public ::testing::Test
{
protected:
    Transfer() : link(ports, screen, clock)
    {
        ports.set(1, QStringLiteral("/dev/ttyTEST"));
        link.setPortNumber(1);
        link.setSettings(QStringLiteral("38400,N,8,1"));
        link.setPortFactory([this](const QString&) { return std::make_unique<LinePort>(far); });
    }

    // The largest picture the devices take: 864 x 537 dots, a 57,997-byte block.
    static DotMatrix largest()
    {
        DotMatrix dots;
        dots.width = 864;
        dots.height = 537;
        dots.bytes = QByteArray(108 * 537, '\x5A');
        return dots;
    }

    StaticOutcome send(const DotMatrix& dots)
    {
        return SendStaticDots(link, screen, screen, AddressTarget{}, dots, StaticDisplay{});
    }

    TestClock clock;
    FarEnd far{clock};
    PortMap ports;
    Screen screen;
    SerialLink link;
};

const QByteArray kAck = QByteArray::fromHex("99");

// 57,997 bytes need 15,103 ms at 38,400 baud. A device that stores them in 2 s answers long after
// 5,550 ms from the return of the write, and in time once the line's own time is allowed for.
TEST_F(Transfer, BlockAnsweredAfterItHasCrossedTheLine)
{
    far.answers = {std::pair{kAck, 3}, std::pair{kAck, 2000}};
    EXPECT_EQ(send(largest()), StaticOutcome::Done);
    EXPECT_EQ(screen.seen, (QStringList{"follow", "hide", "message 下载完成！"}));
    ASSERT_EQ(far.heard.size(), 2);
    EXPECT_EQ(far.heard[0].toHex(' ').toUpper(), "5A 5B FF 88 6C 02 19 00 08 00 50 90 02 00 00 BD");
    EXPECT_EQ(far.heard[1].size(), 57997);
    EXPECT_EQ(far.heard[1].back(), '\0'); // an even number of equal bytes
    EXPECT_FALSE(link.isOpen());
}

TEST_F(Transfer, DeviceThatTakesTooLongToStore)
{
    far.answers = {std::pair{kAck, 3}, std::pair{kAck, 5600}};
    EXPECT_EQ(send(largest()), StaticOutcome::NoDataAck);
    EXPECT_EQ(screen.seen, (QStringList{"follow", "hide", "message 图片数据传送后通信应答错误！2"}));
    EXPECT_FALSE(link.isOpen());
}

TEST_F(Transfer, WrongAnswerToTheBlock)
{
    far.answers = {std::pair{kAck, 3}, std::pair{QByteArray::fromHex("98"), 10}};
    EXPECT_EQ(send(largest()), StaticOutcome::NoDataAck);
    EXPECT_EQ(screen.seen.last(), "message 图片数据传送后通信应答错误！2");
}

TEST_F(Transfer, NoDataBlockAfterARefusedFrame)
{
    const struct
    {
        const char* name;
        std::optional<std::pair<QByteArray, int>> answer;
    } cases[] = {
        {"wrong byte", std::pair{QByteArray::fromHex("98"), 3}},
        {"nothing", std::nullopt},
        {"too late", std::pair{kAck, 1600}},
    };
    for (const auto& c : cases) {
        far.heard.clear();
        far.pending.clear();
        screen.seen.clear();
        far.answers = {c.answer};
        EXPECT_EQ(send(largest()), StaticOutcome::NoParameterAck) << c.name;
        EXPECT_EQ(far.heard.size(), 1) << c.name;
        EXPECT_EQ(screen.seen, (QStringList{"hide", "message 参数传送后通信应答错误！1"})) << c.name;
        EXPECT_FALSE(link.isOpen()) << c.name;
    }
}

TEST_F(Transfer, FailedBlockWriteIsToldOnceByTheLink)
{
    far.answers = {std::pair{kAck, 3}};
    far.failingWrite = 1;
    EXPECT_EQ(send(largest()), StaticOutcome::LineFailed);
    ASSERT_EQ(screen.seen.size(), 3);
    EXPECT_EQ(screen.seen[0], "follow");
    EXPECT_TRUE(screen.seen[1].startsWith("message ")); // the link's error, not a reply message
    EXPECT_FALSE(screen.seen[1].contains(QStringLiteral("应答")));
    EXPECT_EQ(screen.seen[2], "hide");
    EXPECT_FALSE(link.isOpen());
}

// Refusals of the downloads come before the please-wait window and before the port.
class Refusals : public Transfer
{
protected:
    StaticDownload download{link, screen, canvas, screen};
    WorkCanvas canvas;
    std::optional<AddressTarget> to = AddressTarget{};
    StaticDownload::Resolver resolve = [this] { return to; };
};

TEST_F(Refusals, TextWiderThan864Dots)
{
    StaticTextStyle style;
    style.size = 48;
    const QStringList lines{QString(30, QChar(0x4E2D))}; // 30 wide characters at 48 dots
    EXPECT_EQ(download.text(lines, style, StaticDisplay{}, 0, resolve), StaticOutcome::NotSent);
    EXPECT_EQ(screen.seen, QStringList{"message 单行字符转换成图片后宽度太大，不能大于864像素"});
    EXPECT_TRUE(far.heard.isEmpty());
}

TEST_F(Refusals, TextTallerThan560Lines)
{
    StaticTextStyle style;
    style.size = 100;
    style.lineSpacing = 16;
    const QStringList lines(5, QStringLiteral("A")); // 5 x 116 - 16 = 564 lines
    EXPECT_EQ(download.text(lines, style, StaticDisplay{}, 0, resolve), StaticOutcome::NotSent);
    EXPECT_EQ(screen.seen, QStringList{"message 字符转换成图片后图片的高度不能大于560线"});
    EXPECT_TRUE(far.heard.isEmpty());
}

TEST_F(Refusals, NoAddressNoDialog)
{
    to.reset();
    EXPECT_EQ(download.picture(StaticDisplay{}, 0, QStringLiteral("/tmp"), resolve), StaticOutcome::NotSent);
    EXPECT_EQ(download.text({QString()}, StaticTextStyle{}, StaticDisplay{}, 0, resolve), StaticOutcome::NotSent);
    EXPECT_TRUE(screen.seen.isEmpty()); // the resolver told the operator; no dialog, no window
    EXPECT_TRUE(far.heard.isEmpty());
}

// A port that will not open is told before the please-wait window would show.
TEST_F(Refusals, PortThatWillNotOpen)
{
    link.setPortFactory([](const QString&) {
        struct Missing final : LinePort
        {
            using LinePort::LinePort;
            int open(const QString&, int) override { return CommError::PortMissing; }
        };
        static TestClock clock;
        static FarEnd nowhere(clock);
        return std::make_unique<Missing>(nowhere);
    });
    EXPECT_EQ(download.text({QStringLiteral("A")}, StaticTextStyle{}, StaticDisplay{}, 0, resolve),
              StaticOutcome::NotSent);
    ASSERT_EQ(screen.seen.size(), 1);
    EXPECT_TRUE(screen.seen[0].startsWith("message ")) << screen.seen[0].toStdString();
}

// A blank text is still a picture: one line of spaces, 16 dots wide and S + E high, all white.
TEST_F(Refusals, BlankTextIsSentAsABlankPicture)
{
    far.answers = {std::pair{kAck, 3}, std::pair{kAck, 3}};
    StaticTextStyle style;
    style.size = 48;
    style.extraHeight = 2;
    EXPECT_EQ(download.text({QString()}, style, StaticDisplay{}, 0, resolve), StaticOutcome::Done);
    EXPECT_EQ(screen.seen, (QStringList{"show", "follow", "hide", "message 下载完成！"}));
    ASSERT_EQ(far.heard.size(), 2);
    EXPECT_EQ(far.heard[0].toHex(' ').toUpper(), "5A 5B FF 88 02 00 32 00 08 00 50 90 02 00 00 FA");
    EXPECT_EQ(far.heard[1], QByteArray(2 * 50 + 1, '\0'));
}

} // namespace
