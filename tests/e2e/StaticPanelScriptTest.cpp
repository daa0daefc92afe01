// The static picture and text panel driven through script mode against the simulated device: the
// download frames and blocks, the refusals that write nothing, the layout switch, the nudges and
// the display parameter store, and the entry rules of the panel's fields.
#include "ScriptHarness.h"

#include "sim/SimPty.h"

#include <QImage>

#include <gtest/gtest.h>

// Transcript lines in failure reports as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString kDone = QStringLiteral(R"(msgbox icon=none title="" text="下载完成！" answer=OK)");
const QString kNoParameterAck = QStringLiteral(R"(msgbox icon=none title="" text="参数传送后通信应答错误！1" answer=OK)");

QString repeat(const char* utf8, int times, const char* separator = "")
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts.append(QString::fromUtf8(utf8));
    return parts.join(QString::fromUtf8(separator));
}

// The texts of the message boxes, in order.
QStringList boxTexts(const ScriptRun& r)
{
    QStringList texts;
    for (const QString& line : r.linesStarting("msgbox"))
        texts.append(line.section(QStringLiteral("text=\""), 1).section(QLatin1Char('"'), 0, 0));
    return texts;
}

std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

class StaticPanelScript : public ::testing::Test
{
protected:
    explicit StaticPanelScript(sim::DeviceConfig device = {}) : sim({device}) {}

    void SetUp() override { ASSERT_TRUE(sim.start()); }

    // Runs the script after choosing COM1, where the simulated device listens.
    ScriptRun run(const QString& script)
    {
        return home.run(QStringLiteral("choose Combo1 1\n") + script,
                        {QStringLiteral("--port"), QStringLiteral("COM1=") + sim.slavePath()});
    }
    QString picture(const char* name, int width, int height) { return home.blackPicture(name, width, height); }
    // How many times the frame arrived; the whole stream must be made of it.
    int repeatsOf(const QByteArray& frame)
    {
        const QByteArray bytes = sim.received();
        EXPECT_EQ(bytes.size() % frame.size(), 0) << hexOf(bytes);
        EXPECT_EQ(bytes, frame.repeated(bytes.size() / frame.size()));
        return int(bytes.size() / frame.size());
    }
    QString shown(const ScriptRun& r, const char* name)
    {
        const QStringList lines = r.linesStarting(QStringLiteral("show %1 ").arg(QLatin1String(name)));
        return lines.isEmpty() ? QStringLiteral("<not shown>") : lines.last();
    }

    sim::SimPty sim;
    ScriptHome home;
};

TEST_F(StaticPanelScript, PictureIsWidenedAndSentWithItsCheckBytes)
{
    const QString path = picture("logo.png", 100, 50);
    const ScriptRun r = run(QStringLiteral("pick %1\nclick Command30\n").arg(path));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(r.linesStarting("msgbox"), QStringList{kDone});
    ASSERT_EQ(r.linesStarting("dialog").size(), 1);
    EXPECT_TRUE(r.linesStarting("dialog")[0].contains(QStringLiteral("*.jpeg")));
    ASSERT_TRUE(sim.waitForReceived(16 + 701, 3000));
    const QByteArray bytes = sim.received();
    ASSERT_EQ(bytes.size(), 16 + 701);
    EXPECT_EQ(hexOf(bytes.left(16)), "5A 5B FF 88 0E 00 32 00 08 00 50 90 02 00 00 F6");
    // Each 14-byte row: 100 dots (12 bytes and the top half of the 13th), then 12 white columns.
    for (int row = 0; row < 50; ++row)
        EXPECT_EQ(hexOf(bytes.mid(16 + row * 14, 14)), "FF FF FF FF FF FF FF FF FF FF FF FF F0 00") << row;
    EXPECT_EQ(bytes.back(), '\0'); // 50 equal rows: their XOR is 0
    const sim::DeviceState s = sim.device(0);
    EXPECT_EQ(s.staticPicture.bytesPerRow, 14);
    EXPECT_EQ(s.staticPicture.height, 50);
    EXPECT_EQ(s.staticPicture.x, 8);
    EXPECT_EQ(s.staticPicture.y, 80);
    EXPECT_EQ(s.staticPicture.attribute, 0x90);
    EXPECT_TRUE(s.staticShown);
}

TEST_F(StaticPanelScript, RefusedParameterFrameGetsNoDataBlock)
{
    sim.setFault(sim::Fault::BadCheck); // the acknowledge comes back as 98
    const QString path = picture("logo.png", 100, 50);
    const ScriptRun r = run(QStringLiteral("pick %1\nclick Command30\n").arg(path));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.linesStarting("msgbox"), QStringList{kNoParameterAck});
    ASSERT_TRUE(sim.waitForReceived(16, 3000));
    EXPECT_EQ(sim.received().size(), 16);
    EXPECT_TRUE(sim.device(0).staticPicture.dots.isEmpty());
}

TEST_F(StaticPanelScript, EmptyQueueIsToldBeforeThePictureDialog)
{
    const ScriptRun r = run(QStringLiteral("click Option2(2)\npick /nonexistent.png\nclick Command30\nclick Command31\n"));
    ASSERT_EQ(r.exitCode, 0);
    const QString refusal = QStringLiteral(
        R"(msgbox icon=critical title="" text="你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！" answer=OK)");
    EXPECT_EQ(r.linesStarting("msgbox"), (QStringList{refusal, refusal}));
    EXPECT_TRUE(r.linesStarting("dialog").isEmpty());
    EXPECT_TRUE(sim.received().isEmpty());
}

// What the fields hold when a download or the store runs, and what each refusal says: nothing is
// written for any of them.
TEST_F(StaticPanelScript, UnreadableFieldsAreRefusedByName)
{
    const ScriptRun r = run(QStringLiteral("set Text22 \nclick Command30\nclick Command9\nset Text22 8\n"
                                           "set Text9 \nclick Command31\nset Text9 80\n"
                                           "set Text12 \nclick Command31\nset Text12 48\n"
                                           "set Text23 -\nclick Command31\nset Text23 +\nclick Command30\n"
                                           "set Text22 -3\nclick Command9\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(boxTexts(r), (QStringList{"“水平位移”必须为0-1024的十进制数", "“水平位移”必须为0-1024的十进制数",
                                        "“垂直位移”必须为0-620的十进制数", "“字符点阵”必须为1-560的十进制数",
                                        "“点阵提取时灰度调整”必须为-500～500之间的十进制数",
                                        "“点阵提取时灰度调整”必须为-500～500之间的十进制数",
                                        "“水平位移”必须为0-1024的十进制数"}));
    for (const QString& line : r.linesStarting("msgbox"))
        EXPECT_TRUE(line.startsWith(QStringLiteral(R"(msgbox icon=critical title="错误")"))) << line.toStdString();
    EXPECT_TRUE(r.linesStarting("dialog").isEmpty());
    EXPECT_TRUE(sim.received().isEmpty());
}

// An empty gray adjustment is taken as 0 and shown so.
TEST_F(StaticPanelScript, EmptyGrayAdjustmentBecomesZero)
{
    const ScriptRun r = run(QStringLiteral("set Text23 \nset RichTextBox4 \nclick Command31\nshow Text23\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.linesStarting("msgbox"), QStringList{kDone});
    EXPECT_TRUE(shown(r, "Text23").contains(QStringLiteral("text=\"0\"")));
}

// A blank picture, 16 dots wide and S + E high, after "<< 清除", also in columns.
TEST_F(StaticPanelScript, ClearedEditorDownloadsABlankPicture)
{
    const ScriptRun r = run(QStringLiteral("set RichTextBox4 台标\\r\\nAB\nclick Option5(1)\nclick Label15\n"
                                           "show RichTextBox4\nshow Text13\nclick Command31\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(shown(r, "RichTextBox4"), QStringLiteral(R"(show RichTextBox4 text="" visible=1 enabled=1)"));
    EXPECT_EQ(shown(r, "Text13"), QStringLiteral(R"(show Text13 text="" visible=0 enabled=1)"));
    EXPECT_EQ(r.linesStarting("msgbox"), QStringList{kDone});
    ASSERT_TRUE(sim.waitForReceived(16 + 97, 3000));
    EXPECT_EQ(hexOf(sim.received().left(16)), "5A 5B FF 88 02 00 30 00 08 00 50 90 02 00 00 F8");
    EXPECT_EQ(sim.received().mid(16), QByteArray(48 * 2 + 1, '\0'));
}

// S = 48, L = 5, E = 0: three lines are 3 x 53 - 5 = 154 dots high; the width is the ink's,
// rounded up to 16 dots.
TEST_F(StaticPanelScript, ThreeLinesAtSize48)
{
    const ScriptRun r = run(QStringLiteral("set RichTextBox4 一\\r\\n二\\r\\n三\nclick Command31\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.linesStarting("msgbox"), QStringList{kDone});
    ASSERT_TRUE(sim.waitForReceived(16, 3000));
    const QByteArray frame = sim.received().left(16);
    const int bytesPerRow = quint8(frame[4]);
    EXPECT_EQ(hexOf(frame.mid(5, 2)), "00 9A");
    EXPECT_EQ(bytesPerRow % 2, 0);
    EXPECT_GE(bytesPerRow, 4); // at least one character of 48 dots
    EXPECT_LE(bytesPerRow, 8);
    ASSERT_TRUE(sim.waitForReceived(16 + 154 * bytesPerRow + 1, 3000));
    EXPECT_EQ(sim.device(0).staticPicture.height, 154);
}

TEST_F(StaticPanelScript, ColumnsAndBackRestoreTheTextAsTyped)
{
    const ScriptRun r = run(QStringLiteral("set RichTextBox4 台标AB\\r\\nx y\nclick Option5(1)\nshow RichTextBox4\n"
                                           "show Text13\nshow Option5(1)\nclick Option5(0)\nshow RichTextBox4\n"
                                           "show Text13\nshow Option5(1)\n"));
    ASSERT_EQ(r.exitCode, 0);
    const QStringList editor = r.linesStarting("show RichTextBox4");
    ASSERT_EQ(editor.size(), 2);
    // The line with Chinese characters turns its letters full-width; the other keeps them.
    EXPECT_EQ(editor[0], QStringLiteral(R"(show RichTextBox4 text="x台\r\n 标\r\nyＡ\r\n Ｂ" visible=1 enabled=1)"));
    EXPECT_EQ(editor[1], QStringLiteral(R"(show RichTextBox4 text="台标AB\r\nx y" visible=1 enabled=1)"));
    const QStringList holder = r.linesStarting("show Text13");
    ASSERT_EQ(holder.size(), 2);
    EXPECT_TRUE(holder[0].contains(QStringLiteral(R"(text="x台\r\n 标\r\nyＡ\r\n Ｂ")")));
    EXPECT_TRUE(holder[1].contains(QStringLiteral(R"(text="台标AB\r\nx y")")));
    const QStringList option = r.linesStarting("show Option5(1)");
    ASSERT_EQ(option.size(), 2);
    EXPECT_TRUE(option[0].endsWith(QStringLiteral("enabled=0")));
    EXPECT_TRUE(option[1].endsWith(QStringLiteral("enabled=1")));
}

// Choosing "文字横排" again while across keeps what was typed since the panel opened.
TEST_F(StaticPanelScript, AcrossAgainKeepsTheTypedText)
{
    const ScriptRun r = run(QStringLiteral("set RichTextBox4 新的文字\nclick Option5(0)\nshow RichTextBox4\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(shown(r, "RichTextBox4").contains(QStringLiteral(R"(text="新的文字")")));
}

TEST_F(StaticPanelScript, TextWiderThan864DotsIsRefused)
{
    const ScriptRun r = run(QStringLiteral("set RichTextBox4 %1\nclick Command31\n").arg(repeat("中", 20)));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.linesStarting("msgbox"),
              QStringList{QStringLiteral(R"(msgbox icon=none title="" text="单行字符转换成图片后宽度太大，不能大于864像素" answer=OK)")});
    EXPECT_TRUE(sim.received().isEmpty());
}

// The display adjustment goes to every device whatever the address mode.
TEST_F(StaticPanelScript, DisplayParametersStoredInSpecificMode)
{
    const ScriptRun r = run(QStringLiteral("click Option2(1)\nset Text1 7\nclick Command9\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.linesStarting("msgbox").isEmpty()) << r.transcript.toStdString();
    ASSERT_TRUE(sim.waitForReceived(11, 3000));
    EXPECT_EQ(hexOf(sim.received()), "5A 5B FF A8 00 08 00 50 90 02 CA");
    const sim::DeviceState s = sim.device(0);
    EXPECT_EQ(s.savedPlacement.x, 8);
    EXPECT_EQ(s.savedPlacement.y, 80);
    EXPECT_EQ(s.savedPlacement.attribute, 0x90);
    EXPECT_EQ(s.savedPlacement.saves, 1);
}

TEST_F(StaticPanelScript, UnansweredStoreIsACommError)
{
    sim.setFault(sim::Fault::Silent);
    const ScriptRun r = run(QStringLiteral("choose Combo13 3\nchoose Combo27 1\nset Text22 1024\nset Text9 620\n"
                                           "click Command9\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(boxTexts(r), QStringList{"通信应答错误！"});
    ASSERT_TRUE(sim.waitForReceived(11, 3000));
    EXPECT_EQ(hexOf(sim.received()), "5A 5B FF A8 04 00 02 6C 23 02 4B");
}

// Held ">" repeats until it is let go; the field follows every answer.
TEST_F(StaticPanelScript, HeldButtonRepeatsTheNudge)
{
    const ScriptRun r = run(QStringLiteral("click Option2(1)\nset Text1 7\npress Command1(1)\nwait 300\n"
                                           "release Command1(1)\nshow Text22\nwait 200\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.linesStarting("msgbox").isEmpty()) << r.transcript.toStdString();
    ASSERT_TRUE(sim.waitForReceived(12, 3000));
    const int nudges = repeatsOf(QByteArray::fromHex("5A5BFFA90101"));
    EXPECT_GE(nudges, 2);
    // The device started at 0 and moved one step a nudge; nothing came after the release.
    EXPECT_EQ(sim.device(0).staticPicture.x, nudges);
    EXPECT_EQ(shown(r, "Text22"), QStringLiteral(R"(show Text22 text="%1" visible=1 enabled=1)").arg(nudges));
}

// An answer whose check byte is wrong is told, its position is still shown, and the repeat goes on.
TEST_F(StaticPanelScript, HeldNudgeWithSpoiledAnswers)
{
    sim.setFault(sim::Fault::BadCheck);
    const ScriptRun r = run(QStringLiteral("press Command27(1)\nwait 300\nrelease Command27(1)\nshow Text9\n"));
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_TRUE(sim.waitForReceived(12, 3000));
    const int nudges = repeatsOf(QByteArray::fromHex("5A5BFFAA0101"));
    EXPECT_GE(nudges, 2);
    EXPECT_EQ(boxTexts(r), QStringList(nudges, QStringLiteral("通信应答错误！2")));
    EXPECT_EQ(shown(r, "Text9"), QStringLiteral(R"(show Text9 text="%1" visible=1 enabled=1)").arg(nudges));
}

// No answer within 1,550 ms: told once, and the repeat ends although the button is still down.
TEST_F(StaticPanelScript, UnansweredHeldNudgeStopsByItself)
{
    sim.setFault(sim::Fault::Silent);
    const ScriptRun r = run(QStringLiteral("press Command27(1)\nwait 2500\nshow Text9\nrelease Command27(1)\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(boxTexts(r), QStringList{"通信应答错误！"});
    EXPECT_EQ(hexOf(sim.received()), "5A 5B FF AA 01 01");
    EXPECT_EQ(shown(r, "Text9"), QStringLiteral(R"(show Text9 text="80" visible=1 enabled=1)"));
}

TEST_F(StaticPanelScript, FineNudgesOncePerClick)
{
    const ScriptRun r = run(QStringLiteral("click Command6(1)\nclick Command6(1)\nclick Command6(0)\nclick Command7(1)\n"
                                           "show Text22\nshow Text9\n"));
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_TRUE(sim.waitForReceived(24, 3000));
    EXPECT_EQ(hexOf(sim.received()), "5A 5B FF A9 01 01 5A 5B FF A9 01 01 5A 5B FF A9 00 00 5A 5B FF AA 01 01");
    EXPECT_EQ(shown(r, "Text22"), QStringLiteral(R"(show Text22 text="1" visible=1 enabled=1)"));
    EXPECT_EQ(shown(r, "Text9"), QStringLiteral(R"(show Text9 text="1" visible=1 enabled=1)"));
}

// The entry rules of the panel's four fields, keystroke by keystroke: the boxes shown and the text
// left in the field.
struct KeystrokeCase
{
    const char* field;
    const char* keys;
    QStringList messages;
    const char* text;
};

TEST_F(StaticPanelScript, EntryRulesOfThePanelFields)
{
    const QString notNumber = QStringLiteral("输入应为数字");
    const KeystrokeCase cases[] = {
        {"Text12", "560", {}, "560"},
        {"Text12", "561", {QStringLiteral("字符原形最大点阵不能超过560*560")}, "32"},
        {"Text12", "560.4", {}, "560.4"},
        {"Text12", "560.6", {QStringLiteral("字符原形最大点阵不能超过560*560")}, "32"},
        {"Text12", "4a", {notNumber}, "32"},
        {"Text22", "1024", {}, "1024"},
        {"Text22", "1025", {QStringLiteral("数值不能大于1024")}, "0"},
        {"Text22", "z", {QStringLiteral("数值必须为0-1024的十进制数")}, "0"},
        // A lone minus is no number yet: the field goes back to 0 and the 5 follows it.
        {"Text22", "-5", {QStringLiteral("数值必须为0-1024的十进制数")}, "05"},
        {"Text9", "620", {}, "620"},
        {"Text9", "621", {QStringLiteral("Pal制式取值范围最大值为620，Ntsc制式取值范围最大值为525")}, "80"},
        {"Text9", "q", {notNumber}, "80"},
        {"Text23", "-", {}, "-"},
        {"Text23", "+", {}, "+"},
        {"Text23", "-500", {}, "-500"},
        {"Text23", "-501", {QStringLiteral("数值应在-500～500之间")}, ""},
        {"Text23", "500.5", {QStringLiteral("数值应在-500～500之间")}, ""},
        {"Text23", "5-", {QStringLiteral("输入应为-500～500之间的十进制数字")}, ""},
        {"Text23", "-a", {QStringLiteral("输入应为-500～500之间的十进制数字")}, ""},
    };
    QString script;
    for (const KeystrokeCase& c : cases)
        script += QStringLiteral("set %1 \ntype %1 %2\nshow %1\n").arg(QLatin1String(c.field), QLatin1String(c.keys));
    const ScriptRun r = run(script);
    ASSERT_EQ(r.exitCode, 0);

    // The boxes of a case are the ones between its show line and the one before.
    QList<QStringList> messages{{}};
    QStringList texts;
    for (const QString& line : r.lines()) {
        if (line.startsWith(QStringLiteral("msgbox "))) {
            EXPECT_TRUE(line.startsWith(QStringLiteral(R"(msgbox icon=critical title="错误")"))) << line.toStdString();
            messages.last().append(line.section(QStringLiteral("text=\""), 1).section(QLatin1Char('"'), 0, 0));
        } else if (line.startsWith(QStringLiteral("show "))) {
            texts.append(line.section(QStringLiteral("text=\""), 1).section(QLatin1Char('"'), 0, 0));
            messages.append(QStringList());
        }
    }
    ASSERT_EQ(texts.size(), int(std::size(cases))) << r.transcript.toStdString();
    for (int i = 0; i < texts.size(); ++i) {
        const KeystrokeCase& c = cases[i];
        EXPECT_EQ(messages[i], c.messages) << c.field << " " << c.keys;
        EXPECT_EQ(texts[i], QString::fromUtf8(c.text)) << c.field << " " << c.keys;
    }
    EXPECT_TRUE(sim.received().isEmpty());
}

class SpecificDevice : public StaticPanelScript
{
protected:
    SpecificDevice() : StaticPanelScript(sim::DeviceConfig{7, 0x21, 7}) {}
};

TEST_F(SpecificDevice, AddressSevenAndTheFarCorner)
{
    const QString path = picture("logo.bmp", 100, 50);
    const ScriptRun r = run(QStringLiteral("click Option2(1)\nset Text1 7\nset Text22 1024\nset Text9 620\npick %1\n"
                                           "click Command30\n")
                                .arg(path));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.linesStarting("msgbox"), QStringList{kDone});
    ASSERT_TRUE(sim.waitForReceived(16 + 701, 3000));
    EXPECT_EQ(hexOf(sim.received().left(16)), "5A 5B 07 88 0E 00 32 04 00 02 6C 90 02 00 00 C4");
    EXPECT_EQ(sim.device(0).staticPicture.x, 1024);
    EXPECT_EQ(sim.device(0).staticPicture.y, 620);
}

// A device at the end of a 38,400-baud line hears the largest block (57,997 bytes) over 15 s and
// answers once it has stored it, 4 s later: the program counts its 5.55 s from when the block has
// crossed the line, not from the return of the write, which comes seconds earlier (the
// pseudo-terminal takes many kilobytes ahead of the device).
class SlowLine : public StaticPanelScript
{
protected:
    SlowLine() : StaticPanelScript(sim::DeviceConfig{0, 0x21, 5}) {}
};

TEST_F(SlowLine, LargestPictureAcknowledgedAfterItCrossedTheLine)
{
    sim.setLineRate(true);
    sim.setStoreTimeMs(4000);
    home.writeRaw("BTL.TXT", "5");
    const QString path = picture("largest.png", 864, 537);
    const ScriptRun r = run(QStringLiteral("pick %1\nclick Command30\n").arg(path));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(r.linesStarting("msgbox"), QStringList{kDone});
    EXPECT_EQ(sim.lineBaud(), 38400);
    const sim::DeviceState s = sim.device(0);
    EXPECT_EQ(s.staticPicture.bytesPerRow, 108);
    EXPECT_EQ(s.staticPicture.height, 537);
    EXPECT_EQ(s.staticPicture.dots, QByteArray(108 * 537, '\xFF'));
}

} // namespace
