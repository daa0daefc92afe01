// The device read, the caption report, the menu's switches, the scan, the address writing and the
// help viewer, driven through script mode against simulated devices on a pseudo-terminal.
#include "ScriptHarness.h"

#include "sim/SimPty.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using sim::DeviceConfig;

// Each test calls startSim before run or heard, because both use m_sim without checking it; home
// holds the program folder whose settings files the tests write and read back.
class Maintenance : public ::testing::Test
{
protected:
    // Replaces any earlier simulator, then starts it; a failed start is only recorded with EXPECT,
    // so the test goes on.
    sim::SimPty& startSim(std::vector<DeviceConfig> devices)
    {
        m_sim = std::make_unique<sim::SimPty>(std::move(devices));
        EXPECT_TRUE(m_sim->start());
        return *m_sim;
    }
    // Maps COM1 to the simulator's pseudo-terminal, so choosing index 1 of Combo1 in a script
    // opens the simulated line.
    ScriptRun run(const QString& script)
    {
        return home.run(script, {QStringLiteral("--port"), QStringLiteral("COM1=") + m_sim->slavePath()});
    }
    // Everything the devices heard, once at least `count` bytes have arrived.
    std::string heard(int count)
    {
        // The wait's result is ignored: after at most 3000 ms the bytes heard so far are returned,
        // so a shortfall shows up as a mismatch in the compared string.
        m_sim->waitForReceived(count, 3000);
        // Formatted as upper-case hex pairs with a space between them, so n bytes give 3n−1
        // characters; byte k starts at character 3k.
        return m_sim->received().toHex(' ').toUpper().toStdString();
    }
    // Keeps only the message-box lines, in order and joined by newlines, so a test can compare the
    // whole sequence of dialogs at once.
    static QString messages(const ScriptRun& r) { return r.linesStarting(QStringLiteral("msgbox")).join('\n'); }

    ScriptHome home;
    std::unique_ptr<sim::SimPty> m_sim;
};

// The parameter read's confirmation box without its answer; tests append " answer=Yes" or "
// answer=No" to match the queued reply.
const QString kConfirmOne = QStringLiteral(
    R"(msgbox icon=none title="" text="这个操作将读出设备的波特率、地址码及版本号，不能有多台设备连接\r\n\r\n                         确认只有单台设备连接吗？")");

// The answer line comes before the click because a reply is queued for the next message box rather
// than given afterwards.
TEST_F(Maintenance, ParameterReadFinds9600AtAddress5)
{
    startSim({DeviceConfig{5, 0x12, 3}});
    const ScriptRun r = run(QStringLiteral("choose Combo1 1\nanswer Yes\nclick Command14\n"
                                           "show Text1\nshow Combo2\nshow RichTextBox3\n"));
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    EXPECT_EQ(messages(r), kConfirmOne + QStringLiteral(" answer=Yes\n") +
                               QStringLiteral(R"(msgbox icon=none title="" text="       成功读出!\r\n\r\n版本号：V12\r\n)"
                                              R"x(波特率：9600 BPS\r\n地址码：5 (十进制)" answer=OK)x"));
    // The query at 1200, 2400 and 4800 goes unheard; at 9600 the device answers, is told to keep
    // that speed, and gives its version.
    EXPECT_EQ(heard(36), "5A 5B FF 12 00 00 5A 5B FF 12 00 00 5A 5B FF 12 00 00 5A 5B FF 12 00 00 "
                         "5A 5B FF 17 77 03 5A 5B FF 10 01 02");
    // Address 5 lands in Text1, and the baud list moves to index 3, "9600", matching the speed
    // that got an answer.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Text1 text="5")")));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Combo2 text="9600" index=3)")));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show RichTextBox3 text="  串 口：COM1\r\n 波特率：9600,N,8,1")")));
    // The found speed is saved as code 3 in BTL.TXT, and the device keeps that code.
    EXPECT_EQ(home.readRaw("BTL.TXT"), "3");
    EXPECT_EQ(m_sim->device(0).baudCode, 3);
}

// The first Command14 click, made before any port is chosen, gives only the critical box. The
// later menu item Label2(7) is declined, so neither attempt sends a byte.
TEST_F(Maintenance, ParameterReadWithoutPortOrDeclinedSendsNothing)
{
    startSim({DeviceConfig{5, 0x12, 3}});
    // No port chosen yet; then the menu's item, declined.
    const ScriptRun r = run(QStringLiteral("click Command14\nchoose Combo1 1\nanswer No\nclick Label2(7)\nshow Text1\n"
                                           "show Label19\n"));
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    EXPECT_EQ(messages(r), QStringLiteral(R"(msgbox icon=critical title="" text="还没选择串口！" answer=OK)") +
                               QStringLiteral("\n") + kConfirmOne + QStringLiteral(" answer=No"));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Text1 text="0")")));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Label19 caption=" 读出设备参数")")));
    // BTL.TXT still holds "7", the value the untouched settings give, because neither attempt got
    // past its check.
    EXPECT_EQ(home.readRaw("BTL.TXT"), "7");
    EXPECT_TRUE(m_sim->received().isEmpty());
}

TEST_F(Maintenance, ParameterReadWithNoAnswerKeepsTheSettings)
{
    // The silent device never answers, so every baud trial fails and the read ends with the
    // communication error box.
    startSim({DeviceConfig{5, 0x12, 7}}).setFault(sim::Fault::Silent);
    const ScriptRun r = run(QStringLiteral("choose Combo1 1\nanswer Yes\nclick Command14\nshow RichTextBox3\n"
                                           "click Command11(1)\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(messages(r).contains(
        QStringLiteral(R"(msgbox icon=critical title="错误" text="通信错误，请检查通信端口及连接线等是否正确" answer=OK)")));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show RichTextBox3 text="  串 口：COM1\r\n 波特率：115200,N,8,1")")));
    EXPECT_EQ(home.readRaw("BTL.TXT"), "7");
    // Eight queries, then the caption switch at the speed in force before the read.
    ASSERT_TRUE(m_sim->waitForReceived(8 * 6 + 6, 3000));
    // 8 * 6 + 6 = 54 bytes: eight 6-byte queries, then one 6-byte caption switch; right(6) is that
    // switch.
    EXPECT_EQ(m_sim->received().right(6).toHex(' ').toUpper(), "5A 5B FF AB 01 01");
    // The line goes back to 115200, the speed in force before the read, and BTL.TXT keeps "7".
    EXPECT_EQ(m_sim->lineBaud(), 115200);
}

TEST_F(Maintenance, ReportOfADevice)
{
    startSim({DeviceConfig{5, 0x21, 7}});
    // The text is sent first with Command25(0), so the report for address 5 lists it as the scroll
    // message with a character count of 2.
    const ScriptRun r = run(QStringLiteral("choose Combo1 1\nset RichTextBox1(0) 你好\nclick Command25(0)\n"
                                           "set Text1 5\nclick Label2(8)\nshow Form2\nshow Form2.RichTextBox1\n"));
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    EXPECT_TRUE(messages(r).isEmpty()) << r.transcript.toStdString();
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Form2 caption="字幕信息" visible=1)")));
    const QString report = QStringLiteral(
        R"(show Form2.RichTextBox1 text="          以下是地址码为 5 的字幕信息\r\n\r\n)"
        R"(最后一次的滚动操作是：刷新发送滚动信息，使用设备内置大号字库\r\n\r\n)"
        R"(滚动字体尺寸：大号\r\n滚动信息：你好\r\n滚动字符总数：2\r\n\r\n滚动次数：不停滚动\r\n)"
        R"(滚动间歇时间：30秒，但由于滚动次数设置了不停滚动，所以间歇功能无效\r\n滚动垂直位置：400\r\n)"
        R"(字符亮度：较暗\r\n滚动背景条效果： ⒈蓝透明背景A\r\n滚动背景条上端高度：8\r\n滚动背景条下端高度：22\r\n)"
        R"(字幕显示项：全部显示\r\n滚动速度：8\r\n滚动条水平偏移：0\r\n\r\n开机显示静止图文序号：1\r\n)"
        R"(当前显示静止图文序号：无可显示信息\r\n开机显示静止图文时间：保持显示\r\n开机滚动组合快捷序号：1\r\n\r\n)"
        R"(台标图文尺寸：无效\r\n台标水平偏移：0\r\n台标图文垂直位置：0\r\n台标图文背景效果： ⒘无背景全透明\r\n)"
        R"(静止图文尺寸：0 x 0\r\n静止图文水平偏移：0\r\n静止图文垂直位置：0\r\n静止图文背景效果： ⒘无背景全透明\r\n)"
        R"(静止图文亮度：较亮\r\n" visible=1 enabled=1)");
    // The whole report must appear in the transcript as one line, with its line breaks written as
    // \r\n.
    EXPECT_TRUE(r.transcript.contains(report)) << r.transcript.toStdString();
    // heard waits for 18 bytes; substr(13 * 3) skips the 13 bytes sent by the Command25(0) click,
    // leaving the 5-byte report request to address 5 (05).
    EXPECT_EQ(heard(13 + 5).substr(13 * 3), "5A 5B 05 84 FE");
}

TEST_F(Maintenance, ReportRefusesBroadcastAndNamesAnAbsentDevice)
{
    startSim({DeviceConfig{5, 0x21, 7}});
    // Address 255 is refused before any byte is sent. Address 9 has no device, so its request goes
    // out and the unanswered wait produces the absent-device box.
    const ScriptRun r = run(QStringLiteral("choose Combo1 1\nset Text1 255\nclick Label2(8)\nset Text1 9\nclick Label2(8)\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(messages(r),
              QStringLiteral(R"(msgbox icon=critical title="" text="这个操作不能为广播地址，只能指定特定设备，请修改指定地址码！" answer=OK)"
                             "\n"
                             R"(msgbox icon=critical title="" text="指定的设备不存在或没连接，请检查指定地址码是否有误或通信是否正常！" answer=OK)"));
    // Nothing for 255; the request to 9 goes out and stays unanswered.
    EXPECT_EQ(heard(5), "5A 5B 09 84 FE");
}

// The port cannot be opened, so the start-up probe complains once, then the scan and the report
// each complain exactly once more.
TEST_F(Maintenance, ScanAndReportOnAPortThatCannotOpenSayOneThingEach)
{
    // COM.TXT "2" makes start-up select COM2, which --port maps to a path that does not exist.
    home.writeRaw("COM.TXT", "2");
    const ScriptRun r = home.run(QStringLiteral("show Text1\nset Text8(0) 3\nclick Command19\ntick ListView1 0 1\n"
                                                "click Command28\nshow Option2(0)\nclick Label2(8)\n"),
                                 {QStringLiteral("--port"), QStringLiteral("COM2=/nonexistent/ttyX")});
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    // Takes the transcript after the first "show Text1", dropping the start-up probe's box, so
    // only the scan's and the report's messages are counted.
    const QString afterStartUp = r.transcript.section(QStringLiteral("show Text1"), 1);
    const QString missing = QStringLiteral(R"(msgbox icon=critical title="错误" text="该串口不存在！\r\n找不到设备 /nonexistent/ttyX，请检查它是否已插好。" answer=OK)");
    // Exactly two boxes after start-up, both the missing-port one, so neither action adds a second
    // complaint of its own.
    EXPECT_EQ(afterStartUp.count(missing), 2) << r.transcript.toStdString();
    EXPECT_EQ(afterStartUp.count(QStringLiteral("msgbox")), 2);
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Option2(0) caption="按广播" checked=1)")));
}

// Three addresses are added to the list and all ticked, but only 1 and 7 have devices, so the scan
// finds exactly two.
TEST_F(Maintenance, ScanOfThreeAddressesFindsTwoDevices)
{
    startSim({DeviceConfig{1, 0x21, 7}, DeviceConfig{7, 0x21, 7}});
    const ScriptRun r = run(QStringLiteral("choose Combo1 1\n"
                                           "set Text8(0) 1\nclick Command19\nset Text8(0) 2\nclick Command19\n"
                                           "set Text8(0) 7\nclick Command19\n"
                                           "tick ListView1 0 1\ntick ListView1 1 1\ntick ListView1 2 1\n"
                                           "click Command28\nshow Option2(0)\nshow Option2(2)\n"));
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    // One 6-byte query per ticked address in list order, with the address byte (01, 02, 07) where
    // the broadcast query has FF.
    EXPECT_EQ(heard(18), "5A 5B 01 12 00 00 5A 5B 02 12 00 00 5A 5B 07 12 00 00");
    EXPECT_EQ(messages(r), QStringLiteral(R"(msgbox icon=none title="" text="共检测到2个连接的设备，分别为：\r\n)"
                                          R"(地址码为：1的设备\r\n地址码为：7的设备\r\n" answer=OK)"));
    // Queue mode only for the scan: broadcast again afterwards.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Option2(0) caption="按广播" checked=1)")));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Option2(2) caption="按地址队列" checked=0)")));
}

// Queue mode with no ticked address refuses the scan, and the chosen send mode Option2(1) is left
// in place.
TEST_F(Maintenance, ScanWithNothingCheckedAsksNobody)
{
    startSim({DeviceConfig{1, 0x21, 7}});
    // Address 1 is added to the list but never ticked, which is why the scan has nobody to ask.
    const ScriptRun r = run(QStringLiteral("choose Combo1 1\nclick Option2(1)\nset Text8(0) 1\nclick Command19\n"
                                           "click Command28\nshow Option2(1)\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(messages(r), QStringLiteral(R"(msgbox icon=critical title="" text="你选择了“按地址队列”发送方式，)"
                                          R"(但尚未编辑设备地址，或没有选择对象地址！" answer=OK)"));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Option2(1) caption="按指定地址" checked=1)")));
    EXPECT_TRUE(m_sim->received().isEmpty());
}

// Writes 12 and 254, then tries 255, "abc" and −1, which are refused, and 30, which is declined;
// only the two accepted values reach the device.
TEST_F(Maintenance, AddressWritingAcceptsUpTo254)
{
    startSim({DeviceConfig{0, 0x21, 7}});
    // An empty answer string queues no reply, for inputs that are refused before the confirmation
    // box appears.
    const auto write = [](const char* text, const char* answer) {
        return QStringLiteral("click Label2(10)\nset Form2.Text1 %1\n%2click Form2.Command1\nshow Text1\n")
            .arg(QString::fromUtf8(text), *answer ? QStringLiteral("answer %1\n").arg(answer) : QString());
    };
    // The extra Label2(10) between writes opens the dialog once more, so it can be shown in its
    // freshly loaded state.
    const ScriptRun r = run(QStringLiteral("choose Combo1 1\n") + write("12", "Yes") +
                            QStringLiteral("click Label2(10)\nshow Form2.Text1\nshow Form2.Command1\nshow Label19\n") +
                            write("254", "Yes") + write("255", "") + write("abc", "") + write("-1", "") +
                            write("30", "No"));
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    const QString confirm = QStringLiteral(R"(msgbox icon=none title="向设备写入地址码" text="向设备写入地址码时不能有多台设备连接\r\n\r\n确认只有单台设备连接吗？")");
    const QString notNumber = QStringLiteral(R"(msgbox icon=critical title="错误" text="地址码必须为0-254的十进制数" answer=OK)");
    EXPECT_EQ(messages(r), QStringList({confirm + " answer=Yes", confirm + " answer=Yes",
                                        QStringLiteral(R"(msgbox icon=critical title="错误" text="地址码不能大于254" answer=OK)"),
                                        notNumber, notNumber, confirm + " answer=No"})
                               .join('\n'));
    // Two 6-byte writes, the last byte being the new address: 12 is 0C and 254 is FE.
    EXPECT_EQ(heard(12), "5A 5B FF 11 00 0C 5A 5B FF 11 00 FE");
    QStringList texts;
    // section(' ', 2, 2) picks the third space-separated field, e.g. text="12" from "show Text1
    // text="12" ...".
    for (const QString& line : r.linesStarting(QStringLiteral("show Text1")))
        texts << line.section(QLatin1Char(' '), 2, 2);
    EXPECT_EQ(texts, QStringList({R"(text="12")", R"(text="254")", R"(text="254")", R"(text="254")", R"(text="254")",
                                  R"(text="254")"}));
    // Each use of the dialog starts from a freshly loaded window.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Form2.Text1 text="0" visible=1)")));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Form2.Command1 caption="写入地址" visible=1)")));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Label19 caption=" 修改设备地址")")));
    // The device ends at 254 after exactly two writes; the refused and declined attempts leave
    // Text1 at 254 as well.
    EXPECT_EQ(m_sim->device(0).address, 254);
    EXPECT_EQ(m_sim->device(0).addressWrites, 2);
}

TEST_F(Maintenance, MenuSwitchesRestartAndErase)
{
    startSim({DeviceConfig{0, 0x21, 7}});
    const ScriptRun r = run(QStringLiteral("choose Combo1 1\n"
                                           "click Label2(1)\nclick Label2(18)\n"  // ⒓ and ⒚
                                           "answer No\nclick Label2(9)\n"         // ⒌ declined
                                           "answer Yes\nclick Label2(9)\n"        // ⒌ accepted
                                           "click Label2(4)\n"                    // ⒑ restart, no question
                                           "click Label2(2)\nshow Label19\n"      // ⒏ caption off
                                           "click Label2(20)\nshow Label19\n"));
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    const QString erase = QStringLiteral(R"(msgbox icon=question title="" text="这个操作将删除所有的开机显示信息，确定吗？")");
    EXPECT_EQ(messages(r), erase + QStringLiteral(" answer=No\n") + erase + QStringLiteral(" answer=Yes"));
    // 32 bytes = 7 + 7 for the two display switches, 6 for the accepted erase, 6 for the restart
    // and 6 for the caption switch; the declined erase sends nothing.
    EXPECT_EQ(heard(32), "5A 5B FF 13 00 0A 00 5A 5B FF 13 00 0A 00 5A 5B FF 15 06 00 5A 5B FF 15 05 00 "
                         "5A 5B FF 19 00 00");
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Label19 caption=" 关闭字幕")")));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Label19 caption="用帮助")")));
    const sim::DeviceState s = m_sim->device(0);
    // Both display switches carried 0A, stored by the device as 10.
    EXPECT_EQ(s.displaySwitches, (std::vector<quint8>{10, 10}));
    EXPECT_EQ(s.startupErasures, 1);
    EXPECT_EQ(s.restarts, 1);
    EXPECT_FALSE(s.captionOn);
}

// Addresses 3 and 200 are ticked but 45 is not; in queue mode each switch goes out once,
// broadcast, listing the ticked addresses.
TEST_F(Maintenance, QueueOfCheckedAddressesReachesOnlyThem)
{
    startSim({DeviceConfig{3, 0x21, 7}, DeviceConfig{45, 0x21, 7}, DeviceConfig{200, 0x21, 7}});
    const ScriptRun r = run(QStringLiteral("choose Combo1 1\n"
                                           "set Text8(0) 3\nclick Command19\nset Text8(0) 45\nclick Command19\n"
                                           "set Text8(0) 200\nclick Command19\ntick ListView1 0 1\ntick ListView1 2 1\n"
                                           "click Option2(2)\nclick Label2(12)\nclick Label2(2)\n"
                                           "tick ListView1 0 0\ntick ListView1 2 0\nclick Label2(2)\n"));
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    // Two 9-byte frames ending in 03 C8, the ticked addresses 3 and 200 (0xC8 = 200).
    EXPECT_EQ(heard(18), "5A 5B FF 13 00 0C 02 03 C8 5A 5B FF 19 00 02 03 C8");
    // Only the listed devices act: 3 and 200 take the new display items and turn the caption off,
    // while 45 keeps 7 and stays on.
    EXPECT_EQ(m_sim->device(0).displayItems, 5);
    EXPECT_EQ(m_sim->device(1).displayItems, 7);
    EXPECT_EQ(m_sim->device(2).displayItems, 5);
    EXPECT_FALSE(m_sim->device(2).captionOn);
    EXPECT_TRUE(m_sim->device(1).captionOn);
    // With nothing checked the last switch is refused before the port is opened.
    EXPECT_EQ(r.linesStarting(QStringLiteral("msgbox")).size(), 1);
    EXPECT_TRUE(messages(r).contains(QStringLiteral("但尚未编辑设备地址，或没有选择对象地址！")));
}

// Opening the display-item list and choosing from it only explains or closes; no choice sends a
// byte.
TEST_F(Maintenance, DisplayItemsListSendsNothing)
{
    startSim({DeviceConfig{0, 0x21, 7}});
    // The first "choose Combo20 3" comes while the list is still disabled and gives no box; only
    // the choice after Label2(11) opens the list is explained.
    const ScriptRun r = run(QStringLiteral("choose Combo1 1\nchoose Combo20 3\nclick Label2(11)\nshow Combo20\n"
                                           "choose Combo20 3\nchoose Combo20 8\nshow Combo20\n"));
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    // The list is disabled until its item opens it; a choice is explained, the exit entry is not.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Combo20 text="全部关闭（保存）" index=0 count=18 visible=1 enabled=1)")));
    EXPECT_EQ(r.linesStarting(QStringLiteral("msgbox")).size(), 1);
    EXPECT_TRUE(messages(r).contains(QStringLiteral(R"(msgbox icon=information title="" text="“关闭台标其他全开（保存）”不能一次发送到设备)")));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Combo20 text="                     取消退出" index=8 count=18 visible=0)")));
    // Gives stray bytes up to 300 ms to arrive, so the empty check below is not passed just by
    // checking too early.
    m_sim->waitForReceived(1, 300);
    EXPECT_TRUE(m_sim->received().isEmpty());
}

// Runs without a simulator or port, because help only reads files and shows them in Form2.
TEST_F(Maintenance, HelpForSendModeTwoAndForTheShortcutEditorInOneViewer)
{
    const ScriptRun r = home.run(QStringLiteral("choose Combo8 2\nclick Command4\nshow Form2\nshow Form2.RichTextBox1\n"
                                                "click Command43\nclick Command4\nshow Form2\n"));
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    // The trailing space keeps the Form2.RichTextBox1 lines out, leaving just the window's own
    // lines.
    const QStringList windows = r.linesStarting(QStringLiteral("show Form2 "));
    ASSERT_EQ(windows.size(), 2);
    EXPECT_TRUE(windows[0].startsWith(QStringLiteral(R"(show Form2 caption="使用帮助---滚动—大号图文短信" visible=1)")));
    EXPECT_TRUE(windows[1].startsWith(QStringLiteral(R"(show Form2 caption="使用帮助---编辑组合滚动快捷" visible=1)")));
    // The shipped text, read from code page 936, no line end after its last line.
    const QString text = r.linesStarting(QStringLiteral("show Form2.RichTextBox1")).value(0);
    EXPECT_TRUE(text.startsWith(QStringLiteral(R"(show Form2.RichTextBox1 text="滚动—大号图文短信 / 滚动—小号图文短信\r\n\r\n用途\r\n)")))
        << text.toStdString();
    // The text must end without \r\n before the closing quote, so the final line end of the help
    // file is not shown.
    EXPECT_FALSE(text.contains(QStringLiteral(R"(\r\n" visible)")));
}

// Only the menu's help file exists in the help folder, so the second topic, opened by Command23,
// finds nothing.
TEST_F(Maintenance, MissingHelpFileIsSaidInTheViewer)
{
    // A help folder in the program folder, holding only the menu's text.
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/help")));
    // The file is written as raw bytes in code page 936, ending with a line end that the viewer
    // drops.
    ASSERT_TRUE(writeFileBytes(home.path() + QStringLiteral("/help/other_readme.txt"), "\xBC\xD7\r\n\xD2\xD2\r\n"));
    const ScriptRun r = home.run(QStringLiteral("click Label2(20)\nshow Form2\nshow Form2.RichTextBox1\n"
                                                "click Command23\nshow Form2\nshow Form2.RichTextBox1\n"));
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    // Both topics open the same viewer window in turn; the missing file is reported in the text
    // box, not in a message box.
    EXPECT_EQ(r.linesStarting(QStringLiteral("show Form2")),
              QStringList({R"(show Form2 caption="使用帮助---其他功能" visible=1 enabled=1)",
                           R"(show Form2.RichTextBox1 text="甲\r\n乙" visible=1 enabled=1)",
                           R"(show Form2 caption="使用帮助---编辑设备地址" visible=1 enabled=1)",
                           R"(show Form2.RichTextBox1 text="帮助文件未找到" visible=1 enabled=1)"}));
}

} // namespace
