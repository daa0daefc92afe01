// Every command's report lands in the history database in the settings folder: what went where,
// on which port, how many bytes and how it ended; a database that cannot be opened is told once and
// the commands still go out.
#include "WindowFixture.h"

#include "store/HistoryStore.h"
#include "ui/shell/HistoryRecorder.h"

#include "FakePort.h"
#include "ManualClock.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {

class HistoryRecords : public WindowTest
{
protected:
    // The fake line is built on the fixture's manual clock, which is shared with the window that
    // startFake builds.
    HistoryRecords() : line(testClock) {}
    void startFake()
    {
        // startFake builds the window itself and then replaces the link's port factory. From then
        // on, every port that is opened is a FakePort on the shared line, so written bytes collect
        // in line.written and line.onWrite can send replies.
        form = std::make_unique<Form1>(Form1Services{prompter, testClock, ports, dirs, WindowLayout::Full});
        form->load();
        form->link().setPortFactory([this](const QString&) { return std::make_unique<FakePort>(line); });
    }
    void send(const QString& text)
    {
        // Types the text into the send panel's editor, clicks send and waits until the line is
        // idle, so each call adds one history row.
        Controls::setEditorText(find<QPlainTextEdit>("RichTextBox1(0)"), text);
        find<QPushButton>("Command25(0)")->click();
        waitForLine();
    }
    QList<SendRecord> rows()
    {
        HistoryFilter everything;
        // The limit of 100 is above the number of rows any of these tests writes, so query returns
        // them all, newest first.
        everything.limit = 100;
        const StoreResult<QList<SendRecord>> got = form->history().store()->query(everything);
        EXPECT_TRUE(got.ok());
        return got.ok() ? got.value() : QList<SendRecord>{};
    }

    ManualClock testClock;
    FakePort::Line line;
};

TEST_F(HistoryRecords, ConfirmedUnconfirmedAndRefusedCommandsEachLeaveARow)
{
    startFake();
    find<QPushButton>("Command32")->click(); // the send panel
    // Only a write that starts with this prefix gets a reply, delivered with a delay of 10. The
    // later sends get no reply and are recorded as unconfirmed.
    line.onWrite = [this](const QByteArray& bytes) {
        if (bytes.startsWith(QByteArray::fromHex("5A5BFFAB")))
            line.deliver(10, QByteArray::fromHex("99"));
    };
    find<QPushButton>("Command11(1)")->click();
    waitForLine();
    send(QStringLiteral("欢迎光临"));
    // An empty editor is refused without anything being written, and the refusal still leaves a
    // row with 0 bytes.
    send(QString()); // refused: nothing to send

    const QList<SendRecord> r = rows(); // newest first
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[2].command, QStringLiteral("打开字幕"));
    EXPECT_EQ(r[2].outcome, SendOutcome::Confirmed);
    EXPECT_EQ(r[2].target, QStringLiteral("广播"));
    EXPECT_EQ(r[2].port, QStringLiteral("COM1"));
    EXPECT_EQ(r[2].device, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(r[2].baud, 115200);
    EXPECT_EQ(r[2].bytes, 6);
    EXPECT_EQ(r[2].source, SendSource::Operator);

    EXPECT_EQ(r[1].command, QStringLiteral("刷新发送（滚动—内置大号字库）"));
    EXPECT_EQ(r[1].outcome, SendOutcome::Unconfirmed);
    EXPECT_EQ(r[1].summary, QStringLiteral("欢迎光临"));
    EXPECT_EQ(r[1].bytes, 9 + 8); // the frame and four double-byte characters

    EXPECT_EQ(r[0].outcome, SendOutcome::Refused);
    EXPECT_EQ(r[0].bytes, 0);
    EXPECT_LE(r[2].at, r[1].at);
    EXPECT_EQ(r[1].at.timeSpec(), Qt::UTC);
}

TEST_F(HistoryRecords, FailedWriteIsRecordedWithItsReason)
{
    startFake();
    find<QPushButton>("Command32")->click();
    // The fake port fails once 4 bytes have been written, so the row records exactly those 4 bytes
    // and an error that names the device path.
    line.failAfterBytes = 4;
    line.failCode = 8002;
    send(QStringLiteral("AB"));
    const QList<SendRecord> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].outcome, SendOutcome::Failed);
    EXPECT_EQ(r[0].bytes, 4);
    EXPECT_TRUE(r[0].error.contains(QStringLiteral("/dev/ttyUSB0"))) << r[0].error.toStdString();
}

TEST_F(HistoryRecords, DamagedDatabaseIsToldInTheStatusLineAndCommandsStillGoOut)
{
    // The unreadable file is put in place before the window loads, so the history store fails to
    // open at start-up and the status line reports it.
    ASSERT_TRUE(writeFileBytes(dirs.saveFile(QStringLiteral("captiondesk.sqlite")), QByteArray(4096, 'x')));
    startFake();
    const QString told = find<QLabel>("StatusLine")->text();
    EXPECT_TRUE(told.contains(dirs.saveFile(QStringLiteral("captiondesk.sqlite")))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("不会记入发送记录"))) << told.toStdString();
    find<QPushButton>("Command32")->click();
    send(QStringLiteral("AB"));
    send(QStringLiteral("CD"));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    // Each two-character send writes 13 bytes, so a total of 26 shows that both commands went out
    // even though nothing could be recorded.
    EXPECT_EQ(line.written.size(), 2 * 13);
    // The file that is not a database is left as it was.
    EXPECT_EQ(read(QStringLiteral("captiondesk.sqlite")), QByteArray(4096, 'x'));
}

} // namespace
