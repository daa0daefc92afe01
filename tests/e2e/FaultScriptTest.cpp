// The whole program under faults, driven through script mode: several devices answering one
// broadcast, a program holding the port without a lock, a read-only home, a picture cut short and
// script lines that name no control.
#include "ScriptHarness.h"

#include "sim/SimPty.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList portArg(const sim::SimPty& sim)
{
    return {QStringLiteral("--port"), QStringLiteral("COM1=") + sim.slavePath()};
}

struct BusCase
{
    const char* name;
    int devices;
    int faulty;        // index of a device with the fault below, -1 none, -2 all
    sim::Fault fault;
    bool complains;
};

class BroadcastOnABus : public ::testing::TestWithParam<BusCase>
{
};

// The caption switch reaches every device on the line, and each acknowledges with 0x99.
TEST_P(BroadcastOnABus, CaptionSwitchAcceptsOneAcknowledgePerDevice)
{
    const BusCase& c = GetParam();
    std::vector<sim::DeviceConfig> devices;
    for (int i = 0; i < c.devices; ++i)
        devices.push_back(sim::DeviceConfig{quint8(i * 7)});
    sim::SimPty sim(devices);
    ASSERT_TRUE(sim.start());
    if (c.faulty >= 0)
        sim.setDeviceFault(c.faulty, c.fault);
    else if (c.faulty == -2)
        sim.setFault(c.fault);
    ScriptHome home;
    const ScriptRun r = home.run(QStringLiteral("choose Combo1 1\nclick Command11(0)\n"), portArg(sim));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    ASSERT_TRUE(sim.waitForReceived(6, 2000));
    EXPECT_EQ(sim.received().toHex(' '), "5a 5b ff ab 00 00");
    for (int i = 0; i < c.devices; ++i)
        EXPECT_FALSE(sim.device(i).captionOn) << "device " << i;
    const QStringList boxes = r.linesStarting("msgbox");
    if (c.complains) {
        EXPECT_EQ(boxes, QStringList{QStringLiteral(R"(msgbox icon=none title="" text="通信应答错误！" answer=OK)")});
    } else {
        EXPECT_EQ(boxes, QStringList()) << r.transcript.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BroadcastOnABus,
                         ::testing::Values(BusCase{"TwoDevices", 2, -1, sim::Fault::None, false},
                                           BusCase{"TenDevices", 10, -1, sim::Fault::None, false},
                                           // The others' acknowledgements do not hide a wrong answer.
                                           BusCase{"OneOfThreeCorrupts", 3, 1, sim::Fault::Corrupt, true},
                                           BusCase{"OneOfTwoSilent", 2, 1, sim::Fault::Silent, false},
                                           BusCase{"AllSilent", 2, -2, sim::Fault::Silent, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that takes no lock (here cat) reading the port would eat the devices' answers.
TEST(PortHolders, CatHoldingThePortIsNamedAndNothingIsSent)
{
    sim::SimPty sim;
    ASSERT_TRUE(sim.start());
    QProcess cat;
    cat.setStandardInputFile(sim.slavePath());
    cat.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(cat.waitForStarted());
    ScriptHome home;
    const ScriptRun r = home.run(QStringLiteral("choose Combo1 1\nclick Command11(1)\n"), portArg(sim));
    const qint64 pid = cat.processId();
    cat.kill();
    cat.waitForFinished();
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QString box = QStringLiteral(R"(msgbox icon=critical title="错误" text="串口已被占用：程序 cat（进程号 %1）正在使用 %2。\r\n请先关闭这个程序再发送。" answer=OK)")
                            .arg(pid)
                            .arg(sim.slavePath());
    EXPECT_EQ(r.linesStarting("msgbox"), (QStringList{box, box})) << r.transcript.toStdString();
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(home.readRaw("COM.TXT"), "<missing>"); // the port was not adopted
}

// A home the user may not write: every save fails, and the operator is told once for each file.
TEST(ReadOnlyHome, OperatorIsToldOnceForEachFile)
{
    ScriptHome home;
    QStringList launcher;
    if (::geteuid() == 0) {
        // Root writes anywhere: the program runs as nobody, who may read the home but not write it.
        launcher = {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups")};
        ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(home.saveDir()).constData(), 0555), 0);
    const ScriptRun r = home.run(QStringLiteral("choose Combo1 0\nchoose Combo1 0\nclose\n"), {}, launcher);
    ::chmod(QFile::encodeName(home.saveDir()).constData(), 0755);
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    QStringList expected;
    for (const char* file : {"BTL.TXT", "COM.TXT", "end_fs_mode.txt"}) {
        expected << QStringLiteral(R"(msgbox icon=exclamation title="保存失败" text="无法保存文件 %1：没有在文件夹 %2 中写入的权限。\r\n本次运行中对它的修改不会保留。" answer=OK)")
                        .arg(home.saveFile(QLatin1String(file)), home.saveDir());
    }
    EXPECT_EQ(r.linesStarting("msgbox"), expected) << r.transcript.toStdString();
}

TEST(DamagedPicture, BmpCutShortIsRefusedAndNothingIsSent)
{
    sim::SimPty sim;
    ASSERT_TRUE(sim.start());
    ScriptHome home;
    const QString whole = home.blackPicture("whole.bmp", 768, 173);
    ASSERT_FALSE(whole.isEmpty());
    const QByteArray bytes = readFileBytes(whole);
    const QString cut = home.path() + QStringLiteral("/cut.bmp");
    ASSERT_TRUE(writeFileBytes(cut, bytes.left(3000)));
    const ScriptRun r = home.run(QStringLiteral("choose Combo1 1\nchoose Combo8 7\npick %1\nclick Command25(0)\n").arg(cut),
                                 portArg(sim));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(r.linesStarting("msgbox"),
              QStringList{QStringLiteral(R"(msgbox icon=critical title="" text="无法读取这个图片文件，文件可能已损坏、太大，或不是BMP、GIF、JPEG、ICO、PNG格式的图片：cut.bmp" answer=OK)")});
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(home.readRaw("ls_pic_cs.txt"), "<missing>");
}

TEST(ScriptNames, EmptyOrMalformedNamesStopTheScript)
{
    const struct
    {
        const char* line;
        const char* error;
    } cases[] = {
        {"click", "click needs the name of a control after one blank"},
        {"click ", "click needs the name of a control after one blank"},
        {"click  Command10", "click needs the name of a control after one blank"},
        {"show  Text1", "show needs the name of a control after one blank"},
        {"click Command25", "no control named Command25"}, // names match whole: not Command25(0)
        {"click command10", "no control named command10"},
        {"click Command25(0", "malformed control name \"Command25(0\""},
        {"click Form2.", "malformed control name \"Form2.\""},
        {"click \tCommand10", "malformed control name \"\\tCommand10\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptHome home;
        const ScriptRun r = home.run(QStringLiteral("show Text1\n%1\nshow Text1\n").arg(QLatin1String(c.line)));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.lines(), (QStringList{QStringLiteral(R"(show Text1 text="0" visible=1 enabled=1)"),
                                          QStringLiteral("error line 2: ") + QString::fromUtf8(c.error)}));
    }
}

} // namespace
