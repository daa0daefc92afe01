// One command talks to the port at a time: while a command waits for the line, the controls that
// would queue another are disabled, and the window does not close under it.
#include "common/ProgramDirs.h"
#include "LineWait.h"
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
    void click(const char* name)
    {
        button(name)->click();
        waitForLinesIdle(form->lines());
    }

    QTemporaryDir home;
    ProgramDirs dirs;
    ManualClock clock;
    FakePort::Line line;
    PortMap ports;
    RecordingPrompter prompter;
    std::unique_ptr<Form1> form;
    QList<CommandReport> reports;
};

TEST_F(OneCommandAtATime, ClickDuringAReplyWaitFindsTheButtonDisabled)
{
    // The device answers the first switch after 300 ms; meanwhile the operator clicks the other one.
    bool otherEnabledDuringWait = true;
    line.onWrite = [this, &otherEnabledDuringWait](const QByteArray&) {
        line.deliver(300, QByteArray::fromHex("99"));
        QMetaObject::invokeMethod(
            form.get(),
            [this, &otherEnabledDuringWait] {
                otherEnabledDuringWait = button("Command11(1)")->isEnabled();
                button("Command11(1)")->click();
            },
            Qt::QueuedConnection);
    };
    click("Command11(0)");

    EXPECT_FALSE(otherEnabledDuringWait);
    EXPECT_EQ(line.written.toHex(' '), "5a 5b ff ab 00 00");
    EXPECT_TRUE(prompter.messages.isEmpty());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].what, QString::fromUtf8("关闭字幕"));
    EXPECT_EQ(reports[0].target, QString::fromUtf8("广播"));
    EXPECT_EQ(reports[0].bytesWritten, 6);
    EXPECT_EQ(reports[0].result.outcome, Outcome::Confirmed);

    // Once the first has finished, the buttons are back and the next click is a command of its own.
    line.onWrite = [this](const QByteArray&) { line.deliver(10, QByteArray::fromHex("99")); };
    EXPECT_TRUE(button("Command11(1)")->isEnabled());
    click("Command11(1)");
    EXPECT_EQ(line.written.toHex(' '), "5a 5b ff ab 00 00 5a 5b ff ab 01 01");
}

TEST_F(OneCommandAtATime, WindowStaysOpenWhileACommandWaits)
{
    bool closedDuringWait = true;
    line.onWrite = [this, &closedDuringWait](const QByteArray&) {
        line.deliver(300, QByteArray::fromHex("99"));
        QMetaObject::invokeMethod(
            form.get(),
            [this, &closedDuringWait] {
                QCloseEvent close;
                QCoreApplication::sendEvent(form.get(), &close);
                closedDuringWait = close.isAccepted();
            },
            Qt::QueuedConnection);
    };
    click("Command11(0)");
    EXPECT_FALSE(closedDuringWait);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].result.outcome, Outcome::Confirmed); // the command ran to its end
}

TEST_F(OneCommandAtATime, FailedWriteIsReportedAsFailed)
{
    line.failAfterBytes = 0;
    line.failCode = 8002;
    click("Command11(0)");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].result.outcome, Outcome::PortMissing);
    EXPECT_EQ(reports[0].bytesWritten, 0);
    // One message: the adapter is gone; the missing acknowledge is not reported on top of it.
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8("该串口不存在！\r\n找不到设备 /dev/ttyUSB0，请检查它是否已插好。")});
}

} // namespace
