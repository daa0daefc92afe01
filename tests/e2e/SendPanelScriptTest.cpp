// The send panel driven through script mode against the simulated device: the exact bytes each
// send mode puts on the line, the refusals that send nothing, and the files a send leaves.
#include "ScriptHarness.h"

#include "sim/SimPty.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Joins times copies of a UTF-8 text with an optional separator. For example, repeat("字", 3,
// "\r\n") gives three 字 with a CR LF between each pair.
QString repeat(const char* utf8, int times, const char* separator = "")
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts.append(QString::fromUtf8(utf8));
    return parts.join(QString::fromUtf8(separator));
}

// The caret position inside row `row` (from 1) of a record list of equal rows.
int caretInRow(int row, int rowLength)
{
    // Rows are joined by one character, so each row takes rowLength + 1 positions. Row 1 gives 1;
    // row 12 of 20-character rows gives 11 * 21 + 1 = 232.
    return (row - 1) * (rowLength + 1) + 1;
}

class SendPanelScript : public ::testing::Test
{
protected:
    // A failed start aborts the test before any script runs.
    void SetUp() override { ASSERT_TRUE(sim.start()); }

    // Runs the script after choosing COM1, where the simulated device listens.
    ScriptRun run(const QString& script)
    {
        // Every script first chooses COM1 in Combo1. --port maps COM1 to the simulated device's
        // terminal, so sends reach sim.
        return home.run(QStringLiteral("choose Combo1 1\n") + script,
                        {QStringLiteral("--port"), QStringLiteral("COM1=") + sim.slavePath()});
    }
    std::string received(int atLeast)
    {
        // Waits up to 3 seconds but does not fail when fewer bytes arrive, so the caller's
        // comparison then shows what did come.
        sim.waitForReceived(atLeast, 3000);
        // Upper-case hex with spaces between bytes, the form the expected frame strings use.
        return sim.received().toHex(' ').toUpper().toStdString();
    }
    QString picture(const char* name, int width, int height) { return home.blackPicture(name, width, height); }

    sim::SimPty sim;
    ScriptHome home;
};

TEST_F(SendPanelScript, ScrollTextInBroadcastKeepsTheTextAsTyped)
{
    // The script reads \r\n as a line break inside the text. The editor therefore holds 你好, a
    // space, AB, two spaces and a CR LF.
    const ScriptRun r = run(QStringLiteral("set RichTextBox1(0) 你好 AB  \\r\\n\nclick Command25(0)\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // The device gets a 10-byte body after the 9 header bytes. The file, by contrast, keeps the
    // text as typed, spaces and line break included.
    EXPECT_EQ(received(19), "5A 5B FF 22 00 00 00 00 0A C4 E3 BA C3 A1 A1 A3 C1 A3 C2");
    EXPECT_TRUE(r.linesStarting("msgbox").isEmpty()) << r.transcript.toStdString();
    EXPECT_EQ(home.readRaw("Fszk_Gdd.TXT"), QByteArray("\xC4\xE3\xBA\xC3 AB  \r\n"));
    EXPECT_EQ(sim.device(0).scrollText, QByteArray::fromHex("C4E3BAC3A1A1A3C1A3C2"));
}

// The question before characters the devices cannot show is answered from the script; the draft
// one run leaves is offered by the next, which still starts on the text last sent.
TEST_F(SendPanelScript, CharacterQuestionAndDraftsAcrossRuns)
{
    // "answer No" comes before the click, so it answers the question that click raises; that send
    // is dropped. The plain text is then sent, and the emoji text is left unsent at close.
    const ScriptRun first = run(QStringLiteral("set RichTextBox1(0) 欢迎😀光临€\nanswer No\nclick Command25(0)\n"
                                               "show StatusLine\n"
                                               "set RichTextBox1(0) 欢迎光临\nclick Command25(0)\n"
                                               "set RichTextBox1(0) 明天见😀\nclose\n"));
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    EXPECT_EQ(first.linesStarting("msgbox"),
              QStringList{QStringLiteral(R"(msgbox icon=question title="" text="以下字符设备无法显示：😀 €，仍然发送吗？" answer=No)")});
    // The status line names the mode and the target and says the send did not go out.
    EXPECT_EQ(first.linesStarting("show StatusLine"),
              QStringList{QStringLiteral(R"(show StatusLine caption="刷新发送（滚动—内置大号字库） → 广播，未发送" visible=1 enabled=1)")});
    // Only the plain text's 17-byte frame went out in the first run.
    EXPECT_EQ(received(17), "5A 5B FF 22 00 00 00 00 08 BB B6 D3 AD B9 E2 C1 D9");

    const ScriptRun second = run(QStringLiteral("show RichTextBox1(0)\nshow DraftOffer\nclick DraftOffer\n"
                                                "show RichTextBox1(0)\nanswer Yes\nclick Command25(0)\nshow DraftOffer\n"));
    ASSERT_EQ(second.exitCode, 0) << second.errors.toStdString();
    // The editor starts on the last text sent, and the offer restores the draft. Once the draft
    // has been sent, the offer is hidden.
    EXPECT_EQ(second.linesStarting("show"),
              (QStringList{QStringLiteral(R"(show RichTextBox1(0) text="欢迎光临" visible=1 enabled=1)"),
                           QStringLiteral(R"(show DraftOffer caption="恢复未发送的草稿" visible=1 enabled=1)"),
                           QStringLiteral(R"(show RichTextBox1(0) text="明天见😀" visible=1 enabled=1)"),
                           QStringLiteral(R"(show DraftOffer caption="恢复未发送的草稿" visible=0 enabled=1)")}));
    // The restored draft still holds the emoji, so the question comes up again, and "answer Yes"
    // lets it go.
    EXPECT_EQ(second.linesStarting("msgbox").size(), 1);
    // Both runs share one simulated device, so the received bytes run on from the first run's
    // frame.
    EXPECT_EQ(received(17 + 17), "5A 5B FF 22 00 00 00 00 08 BB B6 D3 AD B9 E2 C1 D9 "
                                 "5A 5B FF 22 00 00 00 00 08 C3 F7 CC EC BC FB A3 BF");
}

TEST_F(SendPanelScript, TwoThousandCharactersAreSentOneMoreIsRefused)
{
    // 2000 characters make a 4000-byte body, two bytes each. One character more is refused before
    // anything is written.
    const QString limit = repeat("中", 2000);
    const ScriptRun r = run(QStringLiteral("set RichTextBox1(0) %1\nclick Command25(0)\n"
                                           "set RichTextBox1(0) %1中\nclick Command25(0)\n")
                                .arg(limit));
    ASSERT_EQ(r.exitCode, 0);
    // Waits for exactly the first frame's size; a second frame would then show up in the size
    // check.
    ASSERT_TRUE(sim.waitForReceived(9 + 4000, 3000));
    const QByteArray bytes = sim.received();
    EXPECT_EQ(bytes.size(), 9 + 4000); // the second send wrote nothing
    EXPECT_EQ(bytes.left(9).toHex(' ').toUpper(), "5A 5B FF 22 00 00 00 0F A0");
    EXPECT_EQ(r.linesStarting("msgbox"),
              QStringList{QStringLiteral(R"(msgbox icon=critical title="错误" text="超出范围，最多能发送2000个字符" answer=OK)")});
}

TEST_F(SendPanelScript, SmallFontAppendAsBootScroll)
{
    // Combo8 entry 1 with Check8 ticked, sent with Command25(1). The single A is saved to
    // Fszk_Gdx.TXT as typed.
    const ScriptRun r = run(QStringLiteral("choose Combo8 1\nset RichTextBox1(0) A\nclick Check8\nclick Command25(1)\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(received(11), "5A 5B FF 22 00 01 21 00 02 A3 C1");
    EXPECT_EQ(home.readRaw("Fszk_Gdx.TXT"), "A");
}

TEST_F(SendPanelScript, EmptyScrollTextIsRefused)
{
    // An empty editor is refused before any byte reaches the port.
    const ScriptRun r = run(QStringLiteral("set RichTextBox1(0) \nclick Command25(0)\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.linesStarting("msgbox").size(), 1) << r.transcript.toStdString();
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(SendPanelScript, AutoCloseAfter60000SecondsAndNoneForZero)
{
    // With Text18 at 0, only the scroll frame goes out. At 60000, an 8-byte order follows the
    // frame, so the device records a single order for 60000 seconds.
    const ScriptRun r = run(QStringLiteral("set RichTextBox1(0) A\nset Text18 0\nclick Command25(0)\n"
                                           "set Text18 60000\nclick Command25(0)\nshow Text18\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(received(11 + 11 + 8), "5A 5B FF 22 00 00 00 00 02 A3 C1 "
                                     "5A 5B FF 22 00 00 00 00 02 A3 C1 "
                                     "5A 5B FF 24 00 EA 60 01");
    EXPECT_EQ(sim.device(0).autoCloseSeconds, 60000);
    EXPECT_EQ(sim.device(0).autoCloseOrders, 1);
    // After the second send the field still shows 60000.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Text18 text="60000")")));
}

TEST_F(SendPanelScript, DeviceClosesTheLayerWhenTheSecondsRunOut)
{
    // With one second set, the device closes the scroll layer by itself. "wait 2500" gives the
    // program's countdown time to run out too.
    const ScriptRun r = run(QStringLiteral("set RichTextBox1(0) A\nset Text18 1\nclick Command25(0)\nwait 2500\nshow Text18\n"));
    ASSERT_EQ(r.exitCode, 0);
    // The device's log shows the layer closing, and up to 5 seconds are allowed for it.
    ASSERT_TRUE(sim.waitForLog(QStringLiteral("scroll layer closed"), 5000)) << sim.log().join('\n').toStdString();
    EXPECT_FALSE(sim.device(0).scrollShown);
    // The countdown ran out too and shows the seconds again.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Text18 text="1")"))) << r.transcript.toStdString();
}

TEST_F(SendPanelScript, SecondClickDuringTheCountdownSendsTheSecondsLeft)
{
    // The first click starts a 5-second countdown, and 2.3 seconds later the field shows the
    // seconds left.
    const ScriptRun r = run(QStringLiteral("set RichTextBox1(0) A\nset Text18 5\nclick Command25(0)\n"
                                           "wait 2300\nshow Text18\nclick Command25(0)\n"));
    ASSERT_EQ(r.exitCode, 0);
    // Whatever the countdown shows when the operator clicks again is what the device gets.
    const QStringList shown = r.linesStarting("show Text18");
    ASSERT_EQ(shown.size(), 1);
    // The seconds are the text between the first pair of quotes in the show line.
    const int left = shown[0].section(QLatin1Char('"'), 1, 1).toInt();
    EXPECT_GE(left, 1);
    // 2300 ms into 5 seconds should leave between 1 and 3 seconds, which allows for timing slack.
    EXPECT_LE(left, 3) << shown[0].toStdString();
    ASSERT_TRUE(sim.waitForReceived(2 * (11 + 8), 3000));
    const QByteArray bytes = sim.received();
    // The first order comes right after the first 11-byte scroll frame and carries the full 5
    // seconds.
    EXPECT_EQ(bytes.mid(11, 8).toHex(' ').toUpper(), "5A 5B FF 24 00 00 05 01");
    // The second order starts at byte 30 (11 + 8 + 11) and carries the seconds shown, where the
    // first carried 5.
    EXPECT_EQ(bytes.mid(30, 8), QByteArray::fromHex("5A5BFF240000") + char(left) + char(1));
}

TEST_F(SendPanelScript, StoredPictureRowTwelveAsBootPicture)
{
    // Combo8 entry 5 shows a list of equal 20-character rows. Putting the caret in row 12 selects
    // that row, which Text11 reports as 12.
    const ScriptRun r = run(QStringLiteral("choose Combo8 5\ncaret RichTextBox1(0) %1\nshow Text11\nclick Command25(1)\n")
                                .arg(caretInRow(12, 20)));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Text11 text="12")"))) << r.transcript.toStdString();
    EXPECT_EQ(received(9), "5A 5B FF 89 01 0B 00 00 00");
    EXPECT_EQ(home.readRaw("JzPic.TXT").count("\r\n"), 11);
}

TEST_F(SendPanelScript, ListModeRefusesARowOutsideItsList)
{
    // The first click has no row chosen, and 31 is past the list's 30 rows. Row 30 then goes out
    // as one 8-byte frame.
    const ScriptRun r = run(QStringLiteral("choose Combo8 2\nclick Command25(0)\nset Text11 31\nclick Command25(0)\n"
                                           "set Text11 30\nclick Command25(0)\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.linesStarting("msgbox"),
              (QStringList{QStringLiteral(R"(msgbox icon=critical title="" text="先选择要发送的信息" answer=OK)"),
                           QStringLiteral(R"(msgbox icon=critical title="错误" text="行号必须为1-30之间的整数" answer=OK)")}));
    EXPECT_EQ(received(8), "5A 5B FF 83 00 1D 00 00");
}

TEST_F(SendPanelScript, PictureIsWidenedToSixteenDots)
{
    const QString path = picture("logo.png", 100, 50);
    // Combo8 entry 7 turns the send button into picture sending. pick supplies the file the next
    // dialog returns, and that dialog's filter must list *.jpeg.
    const ScriptRun r = run(QStringLiteral("choose Combo8 7\nshow Command25(0)\npick %1\nclick Command25(0)\n").arg(path));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Command25(0) caption="传送图片")")));
    ASSERT_EQ(r.linesStarting("dialog").size(), 1);
    EXPECT_TRUE(r.linesStarting("dialog")[0].contains(QStringLiteral("*.jpeg")));
    // 14 header bytes, then 50 rows. The 100 dots are widened to 112, the next multiple of 16,
    // which is 14 bytes per row and 700 in all.
    ASSERT_TRUE(sim.waitForReceived(14 + 700, 3000));
    EXPECT_EQ(sim.received().left(14).toHex(' ').toUpper(), "5A 5B FF 88 0E 00 32 03 00 96 30 01 00 00");
    const QByteArray dots = sim.received().mid(14);
    ASSERT_EQ(dots.size(), 700);
    // Each 14-byte row: 100 lit dots (12 bytes and the top half of the 13th), then 12 unlit.
    for (int row = 0; row < 50; ++row)
        EXPECT_EQ(dots.mid(row * 14, 14).toHex().toUpper(), "FFFFFFFFFFFFFFFFFFFFFFFFF000") << row;
    EXPECT_EQ(home.readRaw("ls_pic_cs.txt").count("\r\n"), 10);
}

TEST_F(SendPanelScript, PictureOfMoreThan133120PixelsIsRefused)
{
    // 768 x 173 = 132864 pixels fit under 133120, but 768 x 174 = 133632 do not.
    const QString fits = picture("fits.bmp", 768, 173);
    const QString tooLarge = picture("large.bmp", 768, 174);
    // The too-large picture is picked first, so the first send is refused and the second sends the
    // one that fits.
    const ScriptRun r = run(QStringLiteral("choose Combo8 7\npick %1\nclick Command25(0)\npick %2\nclick Command25(0)\n")
                                .arg(tooLarge, fits));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.linesStarting("msgbox"),
              QStringList{QStringLiteral(R"(msgbox icon=none title="" text="这张图片太大了，图片的最大像素不能大于133120像素" answer=OK)")});
    // 768 dots make 96 bytes per row, so the fitting picture comes to 14 + 96 * 173 = 16622 bytes.
    ASSERT_TRUE(sim.waitForReceived(14 + 96 * 173, 3000));
    EXPECT_EQ(sim.received().left(7).toHex(' ').toUpper(), "5A 5B FF 88 60 00 AD");
    // No byte of the refused picture was sent.
    EXPECT_EQ(sim.received().size(), 14 + 96 * 173);
}

TEST_F(SendPanelScript, CancelledPictureChoiceSendsNothing)
{
    // pick with no path cancels the dialog. The click then sends nothing, shows no box and saves
    // no picture parameters.
    const ScriptRun r = run(QStringLiteral("choose Combo8 7\npick\nclick Command25(0)\n"));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.linesStarting("msgbox").isEmpty());
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(home.readRaw("ls_pic_cs.txt"), "<missing>");
}

// One static-text send: the mode, spacing and text, plus the boxes and the frame expected from it.
struct StaticTextCase
{
    const char* name;
    int mode;             // 8 large, 9 small
    int spacing;          // Combo5 entry
    // Real line breaks are CR LF; the test rewrites them into the script's escape.
    QString text;
    QStringList messages; // the boxes shown, in order
    QByteArray frame;     // what the device gets; empty: nothing
};

class StaticTextScript : public SendPanelScript, public ::testing::WithParamInterface<StaticTextCase>
{
};

TEST_P(StaticTextScript, WrapsLimitsAndSends)
{
    const StaticTextCase& c = GetParam();
    QString text = c.text;
    // A real CR LF would end the script line early, so it is written as the escape the script
    // reads as a line break.
    text.replace(QLatin1String("\r\n"), QLatin1String("\\r\\n"));
    const ScriptRun r = run(QStringLiteral("choose Combo8 %1\nchoose Combo5 %2\nset RichTextBox1(0) %3\nclick Command25(0)\n")
                                .arg(c.mode)
                                .arg(c.spacing)
                                .arg(text));
    ASSERT_EQ(r.exitCode, 0);
    QStringList boxes;
    // Keeps only each box's text, the part between text=" and the next quote.
    for (const QString& line : r.linesStarting("msgbox"))
        boxes.append(line.section(QStringLiteral("text=\""), 1).section(QLatin1Char('"'), 0, 0));
    EXPECT_EQ(boxes, c.messages);
    // An empty frame means the send must be refused. No byte may arrive, and there is nothing more
    // to check.
    if (c.frame.isEmpty()) {
        EXPECT_TRUE(sim.received().isEmpty());
        return;
    }
    // Waits for the whole expected frame before comparing the hex.
    ASSERT_TRUE(sim.waitForReceived(int(c.frame.size()), 3000));
    EXPECT_EQ(sim.received().toHex(' ').toUpper().toStdString(), c.frame.toHex(' ').toUpper().toStdString());
}

QByteArray staticFrame(quint8 font, quint8 spacing, const QByteArray& text)
{
    // Offset 3, line 150, no background and "字符较亮": the panel's defaults.
    return QByteArray::fromHex("5A5BFF2300") + char(font) + char(spacing) + QByteArray::fromHex("03009630") +
           char(text.size()) + text;
}

QByteArray glyphs(int count)
{
    // Each 字 is two bytes, so glyphs(16) is 32 bytes.
    return QByteArray::fromHex(QByteArray("D7D6").repeated(count)); // 字
}

QByteArray linesOf(int lines, int perLine)
{
    // Lines of perLine glyphs joined by an FF byte. For example, linesOf(2, 16) is 16 glyphs, then
    // FF, then 16 glyphs.
    QByteArray out;
    for (int i = 0; i < lines; ++i)
        out += (i ? QByteArray(1, char(0xFF)) : QByteArray()) + glyphs(perLine);
    return out;
}

const QString kTall = QStringLiteral("输入的字符加上行距结果扫描线大于480，请调整输入字符行数或行距");
const QString kCache = QStringLiteral("输入的字符加上行距所占的点阵数据超出设备缓存容量，请调整输入字符或行距");

INSTANTIATE_TEST_SUITE_P(
    Table, StaticTextScript,
    ::testing::Values(
        StaticTextCase{"SeventeenIsTwoLines", 8, 5, repeat("字", 17), {}, staticFrame(0, 5, linesOf(1, 16) + char(0xFF) + glyphs(1))},
        StaticTextCase{"ThirtyThreeIsThreeLines", 8, 5, repeat("字", 33), {},
                       staticFrame(0, 5, linesOf(2, 16) + char(0xFF) + glyphs(1))},
        StaticTextCase{"ThreeFullLinesFit", 8, 0, repeat("字", 48), {}, staticFrame(0, 0, linesOf(3, 16))},
        StaticTextCase{"FourFullLinesOverflowTheCache", 8, 0, repeat("字", 64), {kCache}, {}},
        StaticTextCase{"TenSmallLinesNoWarning", 9, 16, repeat("字", 10, "\r\n"), {}, staticFrame(1, 16, linesOf(10, 1))},
        StaticTextCase{"ElevenSmallLinesWarnButSend", 9, 16, repeat("字", 11, "\r\n"), {kTall},
                       staticFrame(1, 16, linesOf(11, 1))},
        StaticTextCase{"FinalLineBreakDropped", 8, 5, QStringLiteral("字\r\n"), {}, staticFrame(0, 5, glyphs(1))},
        StaticTextCase{"MoreThan255BytesRefused", 9, 0, repeat("字字字字字字字字字字字字字字字字字字字字字字", 6, "\r\n"), {QStringLiteral("输入的字符太多，编码后超过255个字节，请减少字符")}, {}},
        StaticTextCase{"EmptyTextRefused", 8, 5, QString(), {QStringLiteral("没有要发送的文字，请先输入文字")}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendPanelScript, EntryRulesGuardTheWindowFields)
{
    // type enters text as keystrokes so each field's entry rule runs. The values set in Text19 and
    // Text21 are checked too, since each draws a box.
    const ScriptRun r = run(QStringLiteral("type Text18 60001\nshow Text18\ntype Text1 a\nshow Text1\n"
                                           "set Text19 365\nshow Text19\nset Text21 591\nshow Text21\n"));
    ASSERT_EQ(r.exitCode, 0);
    // Each refusal is followed by the value the field holds afterwards: 0 for Text18 and Text1, 32
    // for Text19 and 70 for Text21.
    const QStringList expected{
        QStringLiteral(R"x(msgbox icon=critical title="错误" text="定时时间不能大于60000秒(16.6小时)" answer=OK)x"),
        QStringLiteral(R"(show Text18 text="0" visible=1 enabled=1)"),
        QStringLiteral(R"(msgbox icon=critical title="错误" text="地址码必须为0-255的十进制数" answer=OK)"),
        QStringLiteral(R"(show Text1 text="0" visible=1 enabled=1)"),
        QStringLiteral(R"(msgbox icon=critical title="错误" text="字符原形最大点阵不能超过360*360，最大像素不能超过133120" answer=OK)"),
        QStringLiteral(R"(show Text19 text="32" visible=1 enabled=1)"),
        QStringLiteral(R"(msgbox icon=critical title="错误" text="Pal制式时，垂直位置的取值范围最大值为590，Ntsc制式时，取值范围最大值为490" answer=OK)"),
        QStringLiteral(R"(show Text21 text="70" visible=1 enabled=1)")};
    // The whole transcript must be just these lines, so no other box or output may appear.
    EXPECT_EQ(r.lines(), expected) << r.transcript.toStdString();
}

TEST_F(SendPanelScript, StaticTextLeavesItsMemoAndParameters)
{
    // Combo8 entry 8 is the large static text. Combo21, Combo26 and Text21 change values that
    // appear both in the frame and in jz_zkda_cs.txt.
    const ScriptRun r = run(QStringLiteral("choose Combo8 8\nchoose Combo21 12\nchoose Combo26 3\nset Text21 200\n"
                                           "set RichTextBox1(0) 字\\r\\n\nclick Command25(0)\n"));
    ASSERT_EQ(r.exitCode, 0);
    // Compared with staticFrame's defaults, the four bytes after the spacing read 03 00 C8 6C
    // instead of 03 00 96 30.
    EXPECT_EQ(received(14), "5A 5B FF 23 00 00 05 03 00 C8 6C 02 D7 D6");
    // The memo keeps the text's trailing line break, which the frame drops.
    EXPECT_EQ(home.readRaw("Fszk_jzd.TXT"), "\xD7\xD6\r\n");
    // Eleven parameter lines joined by CR LF, with none after the last.
    EXPECT_EQ(home.readRaw("jz_zkda_cs.txt"), "255\r\n0\r\n3\r\n32\r\n5\r\n3\r\n200\r\n20\r\n0\r\n12\r\n0");
}

} // namespace
