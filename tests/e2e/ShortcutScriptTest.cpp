// The combined shortcut editor through script mode against the simulated device: segments, the
// store frame with the body, the refusals, and the record line the send panel lists.
#include "SimScriptFixture.h"

namespace {

using ShortcutScript = SimScriptTest;

TEST_F(ShortcutScript, MessageAndTwoTypedLinesAreStoredAndRecorded)
{
    // Command39(1) starts a message number segment, whose prompt Label18(0) shows, and
    // Command39(0) starts a text segment. Combo19 3 picks the fourth shortcut slot, and Check5
    // makes it the slot device.bootShortcut names.
    const ScriptRun r = run(QStringLiteral("click Command43\nclick Command39(1)\nshow Label18(0)\nset Text15 5\nclick Command40\n"
                                           "click Command39(0)\nset Text15 AB\\r\\nC\nclick Command40\nshow Text14\n"
                                           "choose Combo19 3\nclick Check5\nclick Command41\nshow Text14\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.linesStarting("msgbox").isEmpty()) << r.transcript.toStdString();
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Label18(0) caption="输入插入短信编号：")")));
    // The segments stay after the store.
    EXPECT_EQ(r.linesStarting(QStringLiteral("show Text14")).size(), 2);
    // The line break typed in the text segment reaches the preview as a space.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Text14 text="Pic:4\r\nChr:AB C\r\n")")))
        << r.transcript.toStdString();
    // The 26 bytes are ten head bytes and a 16-byte body: two four-byte segment heads and the
    // eight bytes of the four characters of "AB C".
    EXPECT_EQ(hex(received(26)), "5A 5B FF 80 03 00 00 10 00 01 "
                                 "FE 01 00 04 FE 00 00 08 A3 C1 A3 C2 A1 A1 A3 C3");
    const sim::DeviceState device = sim.device(0);
    ASSERT_EQ(device.shortcuts[3].segments.size(), 2u);
    EXPECT_TRUE(device.shortcuts[3].segments[0].message);
    EXPECT_EQ(device.shortcuts[3].segments[0].number, 4);
    EXPECT_EQ(device.bootShortcut, 3);
    const QStringList lines = savedLines("ZhKj16.TXT");
    // ZhKj16.TXT has one line per shortcut slot, 16 in all: slot 4 is filled and the rest hold the
    // placeholder text.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[3], "[04]:大号>> [图文：4] [AB C] ");
    EXPECT_EQ(lines[0], "[01]:计算机无信息记录(设备端未知)");
}

TEST_F(ShortcutScript, ThreeHundredCaptionBytesAnnounce304BodyBytes)
{
    // The 150 Chinese characters take two bytes each in code page 936, 300 in all, and with a
    // four-byte segment head the body is 304 bytes. Combo18 1 is the small size that the record
    // line names.
    const ScriptRun r = run(QStringLiteral("click Command43\nchoose Combo18 1\nset Text15 %1\nclick Command40\nclick Command41\n")
                                .arg(QString(150, u'中')));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QByteArray bytes = received(10 + 304);
    ASSERT_EQ(bytes.size(), 10 + 304);
    EXPECT_EQ(hex(bytes.left(14)), "5A 5B FF 80 00 01 01 30 00 00 FE 00 01 2C");
    EXPECT_EQ(savedLines("ZhKj16.TXT")[0], "[01]:小号>> [" + QString(150, u'中') + "] ");
}

TEST_F(ShortcutScript, RefusalsUndoAndClearAllSendNothing)
{
    // 510 characters are the longest text segment accepted, and the same text with a "b" appended
    // is one over.
    const QString k510 = QString(510, u'a');
    // The script stores with no segments, tries three out-of-range message numbers, adds an empty
    // text, and tries the 511-character text, which is refused twice. It then adds three accepted
    // texts, removes the last with Command39(2), clears all with Command42, and clicks
    // Command39(2) on one segment and then on none.
    const ScriptRun r = run(QStringLiteral("click Command43\nclick Command41\n"
                                           "click Command39(1)\nset Text15 0\nclick Command40\nset Text15 31\nclick Command40\n"
                                           "set Text15 -3\nclick Command40\nshow Text15\n"
                                           "click Command39(0)\nclick Command40\nset Text15 %1b\nclick Text15\nclick Command40\n"
                                           "set Text15 %1\nclick Command40\nset Text15 B\nclick Command40\n"
                                           "set Text15 C\nclick Command40\nclick Command39(2)\nshow Text14\n"
                                           "click Command42\nset Text15 D\nclick Command40\nshow Text14\n"
                                           "click Command39(2)\nshow Text14\nclick Command39(2)\nshow Text14\n")
                                .arg(k510));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QString badNumber =
        QStringLiteral(R"(msgbox icon=critical title="错误" text="添加的图文短信编号必须为1-30的十进制数" answer=OK)");
    EXPECT_EQ(r.linesStarting("msgbox"),
              (QStringList{QStringLiteral(R"(msgbox icon=critical title="错误" text="还没有添加滚动信息" answer=OK)"),
                           badNumber, badNumber, badNumber,
                           QStringLiteral(R"(msgbox icon=critical title="错误" text="没有要添加的字符，请输入" answer=OK)"),
                           QStringLiteral(R"(msgbox icon=critical title="错误" text="每段字符数不能大于510个，请分段插入" answer=OK)"),
                           QStringLiteral(R"(msgbox icon=critical title="错误" text="每段字符数不能大于510个，请安排分段插入" answer=OK)")}))
        << r.transcript.toStdString();
    // The field is left empty after a refused number.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Text15 text="")")));
    const QStringList previews = r.linesStarting("show Text14");
    ASSERT_EQ(previews.size(), 4);
    // The first preview lacks C, so Command39(2) took back the last segment added.
    EXPECT_TRUE(previews[0].startsWith(QStringLiteral(R"(show Text14 text="Chr:)") + k510 + QStringLiteral(R"(\r\nChr:B\r\n")")))
        << previews[0].toStdString();
    EXPECT_TRUE(previews[1].startsWith(QStringLiteral(R"(show Text14 text="Chr:D\r\n")")));
    // Command39(2) empties a one-segment list, and on an empty list it changes nothing and shows
    // no message box.
    EXPECT_TRUE(previews[2].startsWith(QStringLiteral(R"(show Text14 text="")")));
    EXPECT_TRUE(previews[3].startsWith(QStringLiteral(R"(show Text14 text="")")));
    // No refusal, undo or clear sends a frame or writes the shortcut record file.
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(home.readRaw("ZhKj16.TXT"), "<missing>");
}

} // namespace
