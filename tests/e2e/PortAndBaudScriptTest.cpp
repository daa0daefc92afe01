// The port and baud lists, the caption switch and the settings they keep, driven through script
// mode against the simulated device on a pseudo-terminal.
#include "ScriptHarness.h"

#include "sim/SimPty.h"

#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The status box text for COM1 at the default 115200,N,8,1; tests prefix it with "show
// RichTextBox3 ".
const QString kStatus115200 = QStringLiteral(R"(text="  串 口：COM1\r\n 波特率：115200,N,8,1")");

// Each test gets a started simulator and a fresh program folder; SetUp's ASSERT ends the test if
// the pseudo-terminal cannot start.
class PortAndBaud : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(sim.start()); }

    // Maps COM1 to the simulator's pseudo-terminal; tests that use another port pass their own
    // arguments to home.run.
    QStringList portArg() const { return {QStringLiteral("--port"), QStringLiteral("COM1=") + sim.slavePath()}; }
    ScriptRun run(const QString& script) { return home.run(script, portArg()); }

    sim::SimPty sim;
    ScriptHome home;
};

// Index 3 of Combo2 is 9600. The baud command must go out at the old 115200 and the next command
// at 9600, so the device hears both.
TEST_F(PortAndBaud, DeviceBaudChangeSendsAtOldSpeedAndNextCommandUsesTheNew)
{
    const ScriptRun result = run(QStringLiteral("choose Combo1 1\n"
                                                "choose Combo2 3\n"
                                                "show RichTextBox3\n"
                                                "click Command11(1)\n"));
    ASSERT_EQ(result.exitCode, 0) << result.transcript.toStdString() << result.errors.toStdString();
    // 12 bytes: the 6-byte baud command and the 6-byte caption switch that follows it.
    ASSERT_TRUE(sim.waitForReceived(12, 2000));
    // The baud command at 115200, then the caption switch at 9600, which the device now hears.
    EXPECT_EQ(sim.received().toHex(' '), "5a 5b ff 17 77 03 5a 5b ff ab 01 01");
    EXPECT_EQ(sim.lineBaud(), 9600);
    EXPECT_EQ(sim.device(0).baudCode, 3);
    EXPECT_EQ(home.readRaw("BTL.TXT"), "3");
    EXPECT_EQ(home.readRaw("COM.TXT"), "1");
    EXPECT_TRUE(result.transcript.contains(QStringLiteral(R"(show RichTextBox3 text="  串 口：COM1\r\n 波特率：9600,N,8,1")")));
    EXPECT_TRUE(result.linesStarting("msgbox").isEmpty()) << result.transcript.toStdString();
}

// Uses its own simulator whose device already runs at 9600, so start-up has to open at the saved
// speed from BTL.TXT "3" for the switch to be heard.
TEST_F(PortAndBaud, StartUpWithSavedBaudOpensAtThatSpeedAndSendsNothing)
{
    home.writeRaw("COM.TXT", "1");
    home.writeRaw("BTL.TXT", "3");
    sim::SimPty slowSim({sim::DeviceConfig{0, 0x21, 3}});
    ASSERT_TRUE(slowSim.start());
    const ScriptRun result =
        home.run(QStringLiteral("show RichTextBox3\nshow Combo2\nclick Command11(0)\n"),
                 {QStringLiteral("--port"), QStringLiteral("COM1=") + slowSim.slavePath()});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.transcript.contains(QStringLiteral(R"(show RichTextBox3 text="  串 口：COM1\r\n 波特率：9600,N,8,1")")))
        << result.transcript.toStdString();
    EXPECT_TRUE(result.transcript.contains(QStringLiteral(R"(show Combo2 text="9600" index=3)")));
    ASSERT_TRUE(slowSim.waitForReceived(6, 2000));
    // Start-up itself sent nothing: the first bytes are the caption switch, heard at 9600.
    EXPECT_EQ(slowSim.received().toHex(' '), "5a 5b ff ab 00 00");
    EXPECT_EQ(slowSim.lineBaud(), 9600);
    EXPECT_FALSE(slowSim.device(0).captionOn);
    EXPECT_TRUE(result.linesStarting("msgbox").isEmpty()) << result.transcript.toStdString();
    EXPECT_EQ(home.readRaw("BTL.TXT"), "3");
}

// Index 8 is the list's exit entry: the speed, BTL.TXT and the line stay as they were, and no byte
// is sent.
TEST_F(PortAndBaud, ExitEntryOfTheBaudListChangesNothing)
{
    const ScriptRun result = run(QStringLiteral("choose Combo1 1\nchoose Combo2 8\nshow RichTextBox3\nshow Combo2\n"));
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.transcript.contains(QStringLiteral("show RichTextBox3 ") + kStatus115200));
    EXPECT_EQ(home.readRaw("BTL.TXT"), "7");
    EXPECT_TRUE(sim.received().isEmpty());
}

// Choosing "closed" saves COM.TXT "0" and updates the status, but the caption switch still reaches
// the pseudo-terminal opened earlier.
TEST_F(PortAndBaud, ClosedEntryKeepsThePortForTheNextCommand)
{
    const ScriptRun result = run(QStringLiteral("choose Combo1 1\n"
                                                "choose Combo1 0\n"
                                                "show RichTextBox3\n"
                                                "click Command11(1)\n"));
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(home.readRaw("COM.TXT"), "0");
    EXPECT_TRUE(result.transcript.contains(QStringLiteral(R"(show RichTextBox3 text="  串 口：关闭\r\n 波特率：115200,N,8,1")")));
    ASSERT_TRUE(sim.waitForReceived(6, 2000));
    EXPECT_EQ(sim.received().toHex(' '), "5a 5b ff ab 01 01");
    EXPECT_TRUE(result.linesStarting("msgbox").isEmpty()) << result.transcript.toStdString();
}

// The missing-port box comes first, then Combo1 falls back to index 0, "closed", and that choice
// is saved.
TEST_F(PortAndBaud, MissingPortFallsBackToClosed)
{
    const ScriptRun result = home.run(QStringLiteral("choose Combo1 9\nshow Combo1\nshow RichTextBox3\n"),
                                      {QStringLiteral("--port"), QStringLiteral("COM9=/dev/captiondesk-missing")});
    ASSERT_EQ(result.exitCode, 0);
    const QStringList lines = result.lines();
    ASSERT_GE(lines.size(), 3) << result.transcript.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral(R"(msgbox icon=critical title="错误" text="该串口不存在！\r\n找不到设备 /dev/captiondesk-missing，请检查它是否已插好。" answer=OK)"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral(R"(show Combo1 text="关闭" index=0)")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("串 口：关闭")));
    EXPECT_EQ(home.readRaw("COM.TXT"), "0");
}

// With no script action on the port, the only box comes from start-up's check of the saved port;
// two lines in all: that box and the show.
TEST_F(PortAndBaud, SavedPortThatIsMissingIsReportedByTheStartUpProbe)
{
    home.writeRaw("COM.TXT", "9");
    const ScriptRun result = home.run(QStringLiteral("show Combo1\n"),
                                      {QStringLiteral("--port"), QStringLiteral("COM9=/dev/captiondesk-missing")});
    ASSERT_EQ(result.exitCode, 0);
    const QStringList lines = result.lines();
    ASSERT_EQ(lines.size(), 2) << result.transcript.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral(R"(msgbox icon=critical title="错误" text="该串口不存在！\r\n找不到设备 /dev/captiondesk-missing，请检查它是否已插好。" answer=OK)"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral(R"(show Combo1 text="关闭" index=0)")));
    EXPECT_EQ(home.readRaw("COM.TXT"), "0");
}

// name becomes the test-name suffix; complains says whether the reply-error box is expected for
// that fault.
struct ToggleFault
{
    const char* name;
    sim::Fault fault;
    bool complains;
};

// Reuses the PortAndBaud fixture, so each case has a started simulator and COM1 mapped to it.
class CaptionToggle : public PortAndBaud, public ::testing::WithParamInterface<ToggleFault>
{
};

// Command11(0) always goes to FF whatever the send mode; a silent or corrupt reply gives exactly
// one "通信应答错误！" box, and a proper answer gives none.
TEST_P(CaptionToggle, AlwaysBroadcastAndChecksTheAcknowledge)
{
    sim.setFault(GetParam().fault);
    const ScriptRun result = run(QStringLiteral("choose Combo1 1\nclick Command11(0)\n"));
    ASSERT_EQ(result.exitCode, 0);
    ASSERT_TRUE(sim.waitForReceived(6, 2000));
    EXPECT_EQ(sim.received().toHex(' '), "5a 5b ff ab 00 00");
    const QStringList boxes = result.linesStarting("msgbox");
    if (GetParam().complains) {
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], QStringLiteral(R"(msgbox icon=none title="" text="通信应答错误！" answer=OK)"));
    } else {
        EXPECT_TRUE(boxes.isEmpty()) << result.transcript.toStdString();
    }
}

// The generator makes the instance names end in Answers, Silent or Corrupt.
INSTANTIATE_TEST_SUITE_P(Faults, CaptionToggle,
                         ::testing::Values(ToggleFault{"Answers", sim::Fault::None, false},
                                           ToggleFault{"Silent", sim::Fault::Silent, true},
                                           ToggleFault{"Corrupt", sim::Fault::Corrupt, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// True once another process holds the lock on the path (polled: the holder starts on its own time).
bool waitUntilLocked(const QString& path)
{
    // 500 tries 10 ms apart give the holder about 5 s to take the lock.
    for (int i = 0; i < 500; ++i) {
        // O_NOCTTY keeps the probe from making the pseudo-terminal its controlling terminal, and
        // O_NONBLOCK keeps the open from waiting on the line.
        const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // A non-blocking exclusive lock that fails means another process holds it; if the open
        // fails, nothing is held and polling goes on.
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        // Closing the descriptor also drops the lock this probe took when nobody else held one, so
        // the probe never blocks the holder.
        if (fd >= 0)
            ::close(fd);
        if (held)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// The flock command keeps an exclusive lock on the pseudo-terminal while sleep runs, and the run
// starts only once waitUntilLocked has seen that lock.
TEST_F(PortAndBaud, PortHeldByAnotherProgramIsInUse)
{
    // A first program holds COM1 open for its whole run; the second must not write into it.
    QProcess holder;
    holder.start(QStringLiteral("flock"), {sim.slavePath(), QStringLiteral("sleep"), QStringLiteral("20")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(waitUntilLocked(sim.slavePath()));
    const ScriptRun result = run(QStringLiteral("choose Combo1 1\nshow Combo1\n"));
    // The holder is stopped only after the run, so the lock is held for the program's whole
    // attempt to open the port.
    holder.kill();
    holder.waitForFinished();
    ASSERT_EQ(result.exitCode, 0);
    const QStringList boxes = result.linesStarting("msgbox");
    ASSERT_EQ(boxes.size(), 1) << result.transcript.toStdString();
    EXPECT_EQ(boxes[0], QStringLiteral(R"(msgbox icon=critical title="错误" text="串口已被占用\r\n设备 %1 正被另一个程序使用。" answer=OK)")
                            .arg(sim.slavePath()));
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST(ScriptErrors, UnknownControlStopsWithStatusTwo)
{
    ScriptHome home;
    const ScriptRun result = home.run(QStringLiteral("# comment\n\nshow Text1\nshow Combo99\nshow Text1\n"));
    EXPECT_EQ(result.exitCode, 2);
    const QStringList lines = result.lines();
    ASSERT_EQ(lines.size(), 2) << result.transcript.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral(R"(show Text1 text="0" visible=1 enabled=1)"));
    EXPECT_EQ(lines[1], QStringLiteral("error line 4: no control named Combo99"));
}

} // namespace
