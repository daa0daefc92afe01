// The font library download against a device played by a port on a test clock: the blocks in
// order, the acknowledgement time-out that covers the block's time on the line, and the stops.
#include "content/FontLibrary.h"

#include "common/Clock.h"
#include "link/CommErrorTable.h"
#include "link/PortMap.h"
#include "link/SerialLink.h"
#include "link/SerialPort.h"

#include "RecordingPrompter.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Pausing only moves the fake time forward, so no test sleeps. `paused` keeps a total apart from
// `now`, so a test can tell the downloader's own pauses from the time spent waiting for answers.
class TestClock final : public Clock
{
public:
    qint64 nowMs() const override { return now; }
    void pause(int ms) override
    {
        now += ms;
        paused += ms;
    }
    qint64 now = 0;
    qint64 paused = 0;
};

// Takes every write at once. After a 4,096-byte block it answers 55 when the block's entry in
// `ackAfterMs` says so (default: at once); -1 leaves the block unanswered.
class DevicePort final : public SerialPort
{
public:
    explicit DevicePort(TestClock& clock) : m_clock(clock) {}

    // Delay in ms from a block's write to its answer, keyed by block number. Blocks not listed
    // answer at once, and a negative value means the block is never answered. The fixture copies
    // its own map in when the port is made.
    std::map<int, qint64> ackAfterMs;
    // One entry per write call, so headers and blocks show up as separate entries in the order
    // they were sent.
    QList<QByteArray> writes;
    int opens = 0;
    int closes = 0;

    int open(const QString&, int) override
    {
        ++opens;
        m_open = true;
        return CommError::None;
    }
    void close() override
    {
        // A close on a port that is already closed is not counted, so `closes` counts real
        // shutdowns only.
        if (m_open)
            ++closes;
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    qint64 write(const char* data, qint64 size, int) override
    {
        writes.append(QByteArray(data, size));
        // Only a write of exactly one block's size sets up an answer, so the short headers never
        // get one.
        if (size == kFontBlockSize) {
            // The block was just appended at the end of `writes`, so the entry before it is its
            // header. Byte 4 of that header is the block number, as the first test shows with
            // `5A5BFF91` followed by the number.
            const int block = quint8(writes.at(writes.size() - 2).at(4));
            const auto found = ackAfterMs.find(block);
            const qint64 delay = found == ackAfterMs.end() ? 0 : found->second;
            // `m_ackDue` is an absolute time on the test clock, and -1 means no answer is pending.
            // A new block's write replaces any answer still pending.
            m_ackDue = delay < 0 ? -1 : m_clock.now + delay;
        }
        return size;
    }
    int outputPending() override { return 0; }
    void drain() override {}
    int inputCount() override { return m_ackDue >= 0 && m_clock.now >= m_ackDue ? 1 : 0; }
    void discardInput() override { m_ackDue = -1; }
    QByteArray takeInput() override
    {
        // The pending answer is dropped whether or not it was due. A read made too early therefore
        // loses that block's answer.
        const bool due = inputCount() == 1;
        m_ackDue = -1;
        return due ? QByteArray(1, char(0x55)) : QByteArray();
    }
    bool waitForInput(int timeoutMs) override
    {
        // Time only jumps ahead here. If the answer falls due inside the timeout, the clock moves
        // to that moment (never backwards, if it is already due). Otherwise the whole timeout
        // passes at once and the call reports nothing.
        if (m_ackDue >= 0 && m_ackDue <= m_clock.now + timeoutMs) {
            m_clock.now = std::max(m_clock.now, m_ackDue);
            return true;
        }
        m_clock.now += timeoutMs;
        return false;
    }
    int lastError() const override { return CommError::None; }

private:
    TestClock& m_clock;
    bool m_open = false;
    qint64 m_ackDue = -1;
};

// Each byte is its block number plus its position mod 7. Neighbouring blocks therefore differ, and
// a block sent out of place fails the comparison. For example, byte 4096 is 1 + (4096 % 7) = 2.
QByteArray library()
{
    QByteArray bytes(kFontLibraryBytes, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i / kFontBlockSize + (i % 7));
    return bytes;
}

class FontDownload : public ::testing::Test
{
protected:
    // `link` takes references to `ports`, `prompter` and `clock`, and `downloader` takes
    // references to `link` and `clock`. This works only because those members are declared first.
    // The factory reads `ackAfterMs` when the downloader opens the port, so a test sets the map
    // before calling run.
    FontDownload() : link(ports, prompter, clock), downloader(link, clock)
    {
        link.setPortFactory([this](const QString&) {
            auto made = std::make_unique<DevicePort>(clock);
            made->ackAfterMs = ackAfterMs;
            // The unique_ptr goes to the link. The test keeps this raw pointer so it can look at
            // the writes and the open state.
            port = made.get();
            return made;
        });
    }
    void setBaud(int baud) { link.setSettings(QStringLiteral("%1,N,8,1").arg(baud)); }

    PortMap ports;
    RecordingPrompter prompter;
    TestClock clock;
    SerialLink link;
    FontLibraryDownloader downloader;
    std::map<int, qint64> ackAfterMs;
    DevicePort* port = nullptr;
};

TEST_F(FontDownload, FiftyOneHeadersEachFollowedByItsBlock)
{
    const QByteArray bytes = library();
    const FontDownloadResult r = downloader.run(bytes);
    EXPECT_EQ(r.end, FontDownloadEnd::Complete);
    ASSERT_EQ(port->writes.size(), 2 * kFontBlocks);
    for (int block = 0; block < kFontBlocks; ++block) {
        EXPECT_EQ(port->writes[2 * block], QByteArray::fromHex("5A5BFF91") + char(block)) << block;
        EXPECT_EQ(port->writes[2 * block + 1], bytes.mid(block * kFontBlockSize, kFontBlockSize)) << block;
    }
    EXPECT_EQ(port->writes.last().right(1), bytes.right(1));
    // 208,896 bytes make 51 blocks of 4,096 bytes, and the total of 1,020 ms works out to 20 ms of
    // pause per block.
    EXPECT_EQ(clock.paused, 51 * 20);
    EXPECT_EQ(port->opens, 1);
    EXPECT_EQ(port->closes, 1);
}

TEST_F(FontDownload, UnansweredBlockOneStopsAfterTwoBlocksAndClosesThePort)
{
    // Blocks are numbered from 0, so the writes are header 0, block 0, header 1 and block 1, and
    // the run stops there with 4 writes.
    ackAfterMs = {{1, -1}};
    const FontDownloadResult r = downloader.run(library());
    EXPECT_EQ(r.end, FontDownloadEnd::NotAcknowledged);
    EXPECT_EQ(r.block, 1);
    EXPECT_EQ(r.reply, "Err");
    EXPECT_EQ(port->writes.size(), 4);
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(fontBlockErrorText(r.block), QStringLiteral("返回错误2  1"));
}

TEST_F(FontDownload, StopsCleanlyBeforeTheBlockTheOperatorCancelled)
{
    QList<int> asked;
    // The callback is asked before each block with that block's number. Returning false at 3 ends
    // the run before header 3 is written.
    downloader.setBeforeBlock([&](int block) {
        asked.append(block);
        return block < 3;
    });
    const FontDownloadResult r = downloader.run(library());
    EXPECT_EQ(r.end, FontDownloadEnd::Cancelled);
    EXPECT_EQ(r.block, 3);
    EXPECT_EQ(asked, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(port->writes.size(), 6); // blocks 0, 1 and 2 with their headers
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(fontCancelledText(3).contains(QStringLiteral("前3块")));
    EXPECT_TRUE(fontCancelledText(3).contains(QStringLiteral("第0块")));
}

// The device answers once the block has crossed the line: 4,096 bytes take 8,533 ms at 4,800 baud
// and 355 ms at 115,200, and the 5,500 ms count from there.
struct AckCase
{
    int baud;
    qint64 ackAfterMs;
    bool acknowledged;
};

std::ostream& operator<<(std::ostream& os, const AckCase& c)
{
    return os << c.baud << " baud, answer after " << c.ackAfterMs << " ms";
}

class AckTimeOut : public FontDownload, public ::testing::WithParamInterface<AckCase>
{
};

TEST_P(AckTimeOut, CoversTheBlocksTimeOnTheLine)
{
    setBaud(GetParam().baud);
    // Only block 0 is delayed and the others answer at once. That is why a refusal reports block 0
    // and a success reports the last block.
    ackAfterMs = {{0, GetParam().ackAfterMs}};
    const FontDownloadResult r = downloader.run(library());
    EXPECT_EQ(r.end, GetParam().acknowledged ? FontDownloadEnd::Complete : FontDownloadEnd::NotAcknowledged);
    EXPECT_EQ(r.block, GetParam().acknowledged ? kFontBlocks - 1 : 0);
}

// Each pair brackets the limit of line time plus 5,500 ms. At 4,800 baud, 4096 × 10 / 4800 ≈ 8,533
// ms, so the limit is 14,033: 13,900 passes and 14,100 fails. At 115,200 baud the limit is about
// 5,855, and at 1,200 baud it is 34,133 + 5,500.
INSTANTIATE_TEST_SUITE_P(Table, AckTimeOut,
                         ::testing::Values(AckCase{4800, 13900, true}, AckCase{4800, 14100, false},
                                           AckCase{115200, 5800, true}, AckCase{115200, 5900, false},
                                           AckCase{1200, 5500 + 34000, true}));

struct FileCase
{
    const char* name;
    qint64 size;
    bool accepted;
};

std::ostream& operator<<(std::ostream& os, const FileCase& c)
{
    return os << c.name;
}

class FontFile : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(FontFile, OnlyTheFirst208896BytesOfALongEnoughFile)
{
    // Every byte is 'x' except the last byte of the library, which is marked 'L'. The test can
    // then tell that exactly the first 208,896 bytes were returned.
    QByteArray content(GetParam().size, 'x');
    if (content.size() >= kFontLibraryBytes)
        content[kFontLibraryBytes - 1] = 'L';
    QBuffer buffer(&content);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    qint64 size = 0;
    const std::optional<QByteArray> read = readFontLibrary(&buffer, &size);
    // The size is reported for refused files too, and the too-short message quotes it.
    EXPECT_EQ(size, GetParam().size);
    ASSERT_EQ(read.has_value(), GetParam().accepted);
    if (read) {
        EXPECT_EQ(read->size(), kFontLibraryBytes);
        EXPECT_EQ(read->back(), 'L');
        EXPECT_EQ(buffer.pos(), kFontLibraryBytes); // never read beyond the library
    } else {
        EXPECT_TRUE(fontFileTooShortText(size).contains(QString::number(GetParam().size)));
    }
}

// 208,896 is 51 × 4,096. A file one byte short, or an empty file, is refused.
INSTANTIATE_TEST_SUITE_P(Table, FontFile,
                         ::testing::Values(FileCase{"Exact", 208896, true}, FileCase{"Longer", 300000, true},
                                           FileCase{"OneShort", 208895, false}, FileCase{"Empty", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
