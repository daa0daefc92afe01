// The graphic short message editor through script mode against the simulated device: the frame
// with its cells and trailer, the cell limits, pictures, and the record files the send panel lists.
#include "SimScriptFixture.h"

#include "ui/widgets/FontLists.h"

#include <QImage>

namespace {

// The text each record line carries after its "[NN]:" prefix for a slot with no stored message, as
// every slot a test does not write shows below.
const QString kPlaceholder = QStringLiteral("计算机无信息记录(设备端未知)");

// The place of a font in the short message font list, as the window fills it.
int fontEntry(const QString& family)
{
    // QStringList::indexOf gives -1 for a family that is not installed, and openWith turns that
    // into an empty script.
    return int(installedFontLists().sorted.indexOf(family));
}

class ShortMessageScript : public SimScriptTest
{
protected:
    // Opens the editor with a font whose Latin letters are half a cell wide, so "AB" fills one cell.
    QString openWith(const char* family)
    {
        const int entry = fontEntry(QString::fromLatin1(family));
        // An empty script tells the caller to skip the test, so a machine without the font skips
        // it instead of failing.
        if (entry < 0)
            return QString();
        // The font is chosen by its index in the sorted list, and Combo11 is shown so expectFont
        // can find the chosen family in the transcript.
        return QStringLiteral("click Command15\nchoose Combo11 %1\nshow Combo11\n").arg(entry);
    }
    void expectFont(const ScriptRun& r, const char* family)
    {
        EXPECT_TRUE(r.transcript.contains(QStringLiteral("show Combo11 text=\"%1\"").arg(QLatin1String(family))))
            << r.transcript.toStdString();
    }
    // The returned path is what the "pick" script line hands to the picture dialog.
    QString picture(const char* name, int width, int height) { return home.blackPicture(name, width, height); }
};

const char* const kMono = "WenQuanYi Zen Hei Mono";
const char* const kZenHei = "WenQuanYi Zen Hei";

TEST_F(ShortMessageScript, TypedAbInLargeSizeIsOneCellAndTheSendListShowsIt)
{
    const QString open = openWith(kMono);
    if (open.isEmpty())
        GTEST_SKIP() << kMono << " is not installed";
    // The send panel lists the large messages first, so the list is on screen when the slot changes.
    const ScriptRun r = run(QStringLiteral("choose Combo8 2\n") + open +
                            QStringLiteral("set Text7 AB\nclick Command2\nshow RichTextBox1(0)\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    expectFont(r, kMono);
    EXPECT_EQ(r.linesStarting("msgbox"), QStringList{QStringLiteral(R"(msgbox icon=none title="" text="操作完成！" answer=OK)")});
    // received waits for at least the whole frame: 11 head bytes, one 288-byte cell and a 7-byte
    // trailer. The size check then shows that nothing more came.
    const QByteArray bytes = received(11 + 288 + 7);
    ASSERT_EQ(bytes.size(), 11 + 288 + 7);
    EXPECT_EQ(hex(bytes.left(11)), "5A 5B FF 81 01 01 00 00 01 00 01");
    EXPECT_EQ(hex(bytes.right(7)), "01 01 01 A1 F2 A1 EE");
    // A cell of all zero bytes would mean the font drew no ink.
    EXPECT_NE(bytes.mid(11, 288), QByteArray(288, '\0'));
    const sim::DeviceState device = sim.device(0);
    EXPECT_EQ(device.largeMessages[0].cells, 1);
    EXPECT_EQ(device.largeMessages[0].dots, bytes.mid(11, 288));
    EXPECT_EQ(device.lastScrollOperation, 0x8400); // shown at once

    // The record file has one line per slot, 30 in all: slot 1 holds the typed text and the others
    // hold the placeholder.
    const QStringList lines = savedLines("DXD.TXT");
    ASSERT_EQ(lines.size(), 30);
    EXPECT_EQ(lines[0], "[01]:AB");
    EXPECT_EQ(lines[1], "[02]:" + kPlaceholder);
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show RichTextBox1(0) text="[01]:AB\r\n[02]:)")))
        << r.transcript.toStdString();
}

TEST_F(ShortMessageScript, FortyOneLargeCellsAreStoredFortyTwoAreRefused)
{
    const QString open = openWith(kZenHei);
    if (open.isEmpty())
        GTEST_SKIP() << kZenHei << " is not installed";
    // The second "set Text7" repeats the 41 characters and adds a 42nd, so the first store fills
    // the limit and the second goes one past it.
    const ScriptRun r = run(open + QStringLiteral("set Text7 %1\nclick Command2\nset Text7 %1国\nclick Command2\n")
                                       .arg(QString(41, u'国')));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    expectFont(r, kZenHei);
    EXPECT_EQ(r.linesStarting("msgbox"),
              (QStringList{QStringLiteral(R"(msgbox icon=none title="" text="操作完成！" answer=OK)"),
                           QStringLiteral(R"(msgbox icon=critical title="" text="大号字不能存入超过41个字符，当前共有42字符" answer=OK)")}));
    // The trailer grows by two bytes a cell: 5 + 2 = 7 for the single cell above, and 5 + 82 = 87
    // here, so the frame is 11 + 11808 + 87 = 11906 bytes.
    const int total = 11 + 41 * 288 + 5 + 2 * 41;
    const QByteArray bytes = received(total);
    EXPECT_EQ(bytes.size(), total); // the refused message sent nothing
    EXPECT_EQ(hex(bytes.left(11)), "5A 5B FF 81 01 29 00 00 01 00 29");
    // The refused 42-character message leaves the stored record at 41 characters.
    EXPECT_EQ(savedLines("DXD.TXT")[0], "[01]:" + QString(41, u'国'));
}

TEST_F(ShortMessageScript, SmallPictureOf100By20BecomesA128By32Strip)
{
    const QString path = picture("small.png", 100, 20);
    // No font is opened here, so this test runs with whatever fonts are installed.
    const ScriptRun r = run(QStringLiteral("click Command15\nchoose Combo10(0) 1\npick %1\nclick Command24\n").arg(path));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // A 100-dot-wide picture takes four 128-byte cells, and at two bytes a cell the trailer is 5 +
    // 8.
    const QByteArray bytes = received(11 + 4 * 128 + 5 + 8);
    ASSERT_EQ(bytes.size(), 11 + 4 * 128 + 5 + 8);
    EXPECT_EQ(hex(bytes.left(11)), "5A 5B FF 81 01 04 01 00 01 00 04");
    const QByteArray cells = bytes.mid(11, 4 * 128);
    EXPECT_EQ(hex(cells.mid(0, 4)), "FF FF FF FF");           // cell 0, row 0: black all across
    EXPECT_EQ(hex(cells.mid(19 * 4, 4)), "FF FF FF FF");      // row 19, the picture's last
    EXPECT_EQ(hex(cells.mid(20 * 4, 4)), "00 00 00 00");      // row 20: white below
    EXPECT_EQ(hex(cells.mid(3 * 128, 4)), "F0 00 00 00");     // cell 3: columns 96..99, then white
    EXPECT_EQ(hex(bytes.right(13)), "01 04 04 A1 F2 A1 F5 A1 F5 A1 F5 A1 F5");
    EXPECT_TRUE(sim.device(0).smallMessages[0].picture);
    // A picture is recorded in DXX.TXT with its strip size and file name, and the large message
    // record file is never created.
    EXPECT_EQ(savedLines("DXX.TXT")[0], "[01]:(图片128 x 32) small.png");
    EXPECT_EQ(home.readRaw("DXD.TXT"), "<missing>");
}

TEST_F(ShortMessageScript, SlotTenInANewFileLosesTheTrailingLinesForGood)
{
    const QString open = openWith(kZenHei);
    if (open.isEmpty())
        GTEST_SKIP() << kZenHei << " is not installed";
    // Index 9 of Combo10(3) is slot 10, and the typed text ends in two empty lines that the store
    // drops.
    const ScriptRun r = run(open + QStringLiteral("choose Combo10(3) 9\nset Text7 中\\r\\n文\\r\\n\\r\\n\n"
                                                  "click Command2\nshow Text7\nclick Command26\nclick Command15\n"
                                                  "set Text7 edited\nshow Combo10(3)\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // After the store, Text7 itself has lost the trailing empty lines but keeps the inner line
    // break.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Text7 text="中\r\n文")"))) << r.transcript.toStdString();
    EXPECT_EQ(hex(received(11).left(11)), "5A 5B FF 81 01 01 00 09 01 00 01");
    const QStringList lines = savedLines("DXD.TXT");
    ASSERT_EQ(lines.size(), 30);
    EXPECT_EQ(lines[0], "[01]:" + kPlaceholder);
    EXPECT_EQ(lines[8], "[09]:" + kPlaceholder);
    // In the record, the remaining line break becomes a space.
    EXPECT_EQ(lines[9], "[10]:中 文");
    EXPECT_EQ(lines[29], "[30]:" + kPlaceholder);
    // With no CR LF at the end, the split gives exactly 30 lines and no empty 31st.
    EXPECT_FALSE(home.readRaw("DXD.TXT").endsWith("\r\n"));
    // Opening the editor again chooses slot 1.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Combo10(3) text="1" index=0)")));
}

TEST_F(ShortMessageScript, RefusalsSendAndRecordNothing)
{
    // Each of the four stores is refused at a different step: too many lines for the shrink chosen
    // in Combo10(2), text that is only a line break, the address queue mode with no addresses, and
    // a pick with no path, which brings no message box.
    const ScriptRun r = run(QStringLiteral("click Command15\nchoose Combo10(0) 1\nchoose Combo10(2) 0\n"
                                           "set Text7 A\\r\\nB\nclick Command2\n"
                                           "choose Combo10(2) 20\nset Text7 \\r\\n\nclick Command2\n"
                                           "set Text7 A\nclick Option2(2)\nclick Command2\n"
                                           "pick\nclick Command24\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(r.linesStarting("msgbox"),
              (QStringList{
                  // Two lines of a 32-dot strip are 16 dots high, and 20 smaller is below one.
                  QStringLiteral(R"(msgbox icon=critical title="" text="字符行数太多或缩小量太大，字符高度不能小于1像素，当前字符高度为-4像素" answer=OK)"),
                  QStringLiteral(R"(msgbox icon=critical title="错误" text="没有要下载的字符，请先输入文字" answer=OK)"),
                  QStringLiteral(R"(msgbox icon=critical title="" text="你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！" answer=OK)")}))
        << r.transcript.toStdString();
    // None of the refusals reaches the device or writes the small message record file.
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(home.readRaw("DXX.TXT"), "<missing>");
}

} // namespace
