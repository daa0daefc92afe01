// One command talks to the port at a time: what the operator does while a command waits for the
// line does not start a second one, and the window does not close under it.
#include "common/ProgramDirs.h"
#include "link/PortMap.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/Form1.h"

#include "FakePort.h"
#include "ManualClock.h"
#include "RecordingPrompter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class OneCommandAtATime : public ::testing::Test
{
protected:
    OneCommandAtATime() : dirs(home.path()), line(clock)
    {
        dirs.ensureSaveDir();
        form = std::make_unique<Form1>(Form1Services{prompter, clock, ports, dirs});
        form->load();
        form->link().setPortFactory([this](const QString&) { return std::make_unique<FakePort>(line); });
        QObject::connect(&form->guard(), &CommandGuard::finished,
                         [this](const CommandReport& r) { reports.append(r); });
    }
    QPushButton* button(const char* name) const { return form->findChild<QPushButton*>(QLatin1String(name)); }

    QTemporaryDir home;
    ProgramDirs dirs;
    ManualClock clock;
    FakePort::Line line;
    PortMap ports;
    RecordingPrompter prompter;
    std::unique_ptr<Form1> form;
    QList<CommandReport> reports;
};

TEST_F(OneCommandAtATime, ClickDuringAReplyWaitIsRefusedQuietly)
{
    // The device answers the first switch after 300 ms; meanwhile the operator clicks the other one.
    line.onWrite = [this](const QByteArray&) { line.deliver(300, QByteArray::fromHex("99")); };
    QMetaObject::invokeMethod(button("Command11(1)"), &QPushButton::click, Qt::QueuedConnection);
    button("Command11(0)")->click();

    EXPECT_EQ(line.written.toHex(' '), "5a 5b ff ab 00 00");
    EXPECT_TRUE(prompter.messages.isEmpty());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].what, QString::fromUtf8("关闭字幕"));
    EXPECT_EQ(reports[0].target, QString::fromUtf8("广播"));
    EXPECT_EQ(reports[0].bytesWritten, 6);
    EXPECT_TRUE(reports[0].acknowledged);
    EXPECT_FALSE(reports[0].failed);

    // Once the first has finished, the next click is a command of its own.
    button("Command11(1)")->click();
    EXPECT_EQ(line.written.toHex(' '), "5a 5b ff ab 00 00 5a 5b ff ab 01 01");
}

TEST_F(OneCommandAtATime, WindowStaysOpenWhileACommandWaits)
{
    bool closedDuringWait = true;
    line.onWrite = [this, &closedDuringWait](const QByteArray&) {
        line.deliver(300, QByteArray::fromHex("99"));
        QCloseEvent close;
        QCoreApplication::sendEvent(form.get(), &close);
        closedDuringWait = close.isAccepted();
    };
    button("Command11(0)")->click();
    EXPECT_FALSE(closedDuringWait);
}

TEST_F(OneCommandAtATime, FailedWriteIsReportedAsFailed)
{
    line.failAfterBytes = 0;
    line.failCode = 8002;
    button("Command11(0)")->click();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].failed);
    EXPECT_FALSE(reports[0].acknowledged);
    EXPECT_EQ(reports[0].bytesWritten, 0);
    // One message: the adapter is gone; the missing acknowledge is not reported on top of it.
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8("该串口不存在！\r\n找不到设备 /dev/ttyUSB0，请检查它是否已插好。")});
}

} // namespace
