// The address book through script mode: add, refuse, change, delete, check, its two files, what
// start-up reads back, and the queue it gives the addressed commands.
#include "ScriptHarness.h"

#include "sim/SimPty.h"

#include <gtest/gtest.h>

namespace {

class AddressBookScript : public ::testing::Test
{
protected:
    // Reads data.txt as raw bytes, so the checks compare the exact encoding and the CRLF line ends
    // as well as the records.
    QByteArray dataFile() const { return readFileBytes(home.path() + QStringLiteral("/data.txt")); }
    // Keeps only the msgbox lines, joined by newlines, so a single comparison checks how many
    // dialogs appeared and in what order.
    static QString messages(const ScriptRun& r) { return r.linesStarting(QStringLiteral("msgbox")).join('\n'); }

    ScriptHome home;
};

TEST_F(AddressBookScript, AddChangeDeleteAndTheirFiles)
{
    // Each refused line puts up one box. The expected list below is in script order: three input
    // errors (255, empty, -1), then two duplicates, one from adding "07" and one from changing 7
    // to 100.
    const ScriptRun r = home.run(QStringLiteral(
        "show Frame13\n"
        "set Text8(0) 100.4\nset Text8(1) 一号\nclick Command19\nshow Text8(0)\n" // cut to "100"
        "set Text8(0) 255\nclick Command19\n"                                   // refused
        "set Text8(0) \nclick Command19\n"                                      // not a number
        "set Text8(0) -1\nclick Command19\n"                                    // no device address
        "set Text8(0) 7\nset Text8(1) 七号\nclick Command19\n"
        "set Text8(0) 07\nclick Command19\n"                                    // 7 again: row 7 selected
        "click ListView1\nshow Text8(0)\nshow Text8(1)\n"                       // picked from row 7
        "set Text8(1) 七号房\nclick Command22\nshow Frame13\n"                  // 7 to 7: allowed
        "set Text8(0) 100\nclick Command22\n"                                   // 7 to 100: duplicate
        "set Text8(0) 9\nset Text8(1) 九号\nclick Command19\n"
        "tick ListView1 1 1\ntick ListView1 2 1\nshow Frame13\n"));
    // On failure the transcript is printed, which shows every line the script produced.
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    const QString duplicate = QStringLiteral(R"(msgbox icon=none title="" text="地址码已存在，不能重复！" answer=OK)");
    EXPECT_EQ(messages(r),
              QStringList({QStringLiteral(R"(msgbox icon=none title="错误" text="地址码不能大于254" answer=OK)"),
                           QStringLiteral(R"(msgbox icon=none title="错误" text="地址码必须是数字" answer=OK)"),
                           QStringLiteral(R"(msgbox icon=none title="错误" text="地址码必须为0-254的整数" answer=OK)"),
                           duplicate, duplicate})
                  .join('\n'));
    // The caption starts empty. It counts 2 rows (100 and 7) after the allowed change of 7 to 7,
    // and 3 once 9 is added.
    EXPECT_EQ(r.linesStarting(QStringLiteral("show Frame13")),
              QStringList({R"(show Frame13 caption="" visible=0 enabled=1)",
                           R"(show Frame13 caption="共有2条记录" visible=0 enabled=1)",
                           R"(show Frame13 caption="设备地址队列 -- 共有3条记录" visible=0 enabled=1)"}));
    // "100.4" was stored as "100"; the next two checks are the fields filled from row 7 when it
    // was picked.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Text8(0) text="100")")));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Text8(0) text="7")")));
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Text8(1) text="七号")")));
    // 一号 七号房 九号 in code page 936.
    EXPECT_EQ(dataFile(), QByteArray("100\r\n\xD2\xBB\xBA\xC5\r\n7\r\n\xC6\xDF\xBA\xC5\xB7\xBF\r\n9\r\n\xBE\xC5\xBA\xC5\r\n"));
    // One character per row, in row order: rows 1 and 2 ticked and row 0 not, so "011".
    EXPECT_EQ(home.readRaw("Lv1Checked.TXT"), "011");

    // Deleting the first row, declined and then confirmed, in a later run that reads both files back.
    const ScriptRun again = home.run(QStringLiteral("show Frame13\nanswer No\nselect ListView1 0\nrightclick ListView1\n"
                                                    "answer Yes\nrightclick ListView1\nshow Frame13\n"));
    // The second run starts from the files the first one saved, so the caption below counts the 3
    // rows read back.
    ASSERT_EQ(again.exitCode, 0) << again.transcript.toStdString();
    // The question names the address of the selected row. Answering No must leave everything as it
    // was, and only the Yes deletes.
    const QString ask = QStringLiteral(R"(msgbox icon=question title="" text="真的要删除地址为 100 的记录吗？")");
    EXPECT_EQ(messages(again), ask + QStringLiteral(" answer=No\n") + ask + QStringLiteral(" answer=Yes"));
    // The first caption is the one shown after start-up reads the files; the second follows the
    // deletion.
    EXPECT_EQ(again.linesStarting(QStringLiteral("show Frame13")),
              QStringList({R"(show Frame13 caption="设备地址队列 -- 共有3条设备地址记录" visible=0 enabled=1)",
                           R"(show Frame13 caption="设备地址队列 -- 共有2条记录" visible=0 enabled=1)"}));
    // Row 100 and its description are gone, and the other two records keep their order.
    EXPECT_EQ(dataFile(), QByteArray("7\r\n\xC6\xDF\xBA\xC5\xB7\xBF\r\n9\r\n\xBE\xC5\xBA\xC5\r\n"));
    // The tick of the deleted row goes with it: "011" becomes "11".
    EXPECT_EQ(home.readRaw("Lv1Checked.TXT"), "11");
}

TEST_F(AddressBookScript, ChangeOrDeleteWithoutASelectedRowChangesNothing)
{
    // One record is written before the run, so start-up loads it but nothing in it is selected.
    ASSERT_TRUE(writeFileBytes(home.path() + QStringLiteral("/data.txt"), "3\r\nthree\r\n"));
    // With no row selected, both the change (Command22) and the delete (right-click) are refused.
    const ScriptRun r = home.run(QStringLiteral("set Text8(0) 4\nclick Command22\nrightclick ListView1\n"));
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    // Exactly one box for each refused action.
    EXPECT_EQ(r.linesStarting(QStringLiteral("msgbox")).size(), 2);
    EXPECT_TRUE(messages(r).contains(QStringLiteral("请先在地址列表中选中要修改的记录！")));
    EXPECT_TRUE(messages(r).contains(QStringLiteral("请先在地址列表中选中要删除的记录！")));
    // The file is byte for byte what was written.
    EXPECT_EQ(dataFile(), "3\r\nthree\r\n");
}

TEST_F(AddressBookScript, StartUpReadsEveryRecordAndTheQueueRefusesOneThatNamesNoDevice)
{
    sim::SimPty sim({sim::DeviceConfig{3, 0x21, 7}, sim::DeviceConfig{5, 0x21, 7}});
    ASSERT_TRUE(sim.start());
    // An old file: a leading zero, a negative address, an odd last line.
    const QByteArray file("3\r\nthree\r\n05\r\n\r\n-1\r\nminus\r\n200");
    // The file holds four records: 3 with "three", "05" with an empty description, -1 with
    // "minus", and 200 with neither a description line nor a final CRLF.
    ASSERT_TRUE(writeFileBytes(home.path() + QStringLiteral("/data.txt"), file));
    // Three ticks for four rows.
    home.writeRaw("Lv1Checked.TXT", "111");
    // The first Label2(2) click is refused because ticked row 2 holds -1. After row 2 is unticked,
    // the second click goes out. Adding 5 then collides with "05", and the duplicate selects that
    // row.
    const ScriptRun r = home.run(QStringLiteral("choose Combo1 1\nshow Frame13\nclick Option2(2)\nclick Label2(2)\n"
                                                "tick ListView1 2 0\nclick Label2(2)\n"
                                                "set Text8(0) 5\nclick Command19\nclick ListView1\nshow Text8(1)\n"),
                                 {QStringLiteral("--port"), QStringLiteral("COM1=") + sim.slavePath()});
    ASSERT_EQ(r.exitCode, 0) << r.transcript.toStdString();
    // The caption counts 4 records, so the unterminated "200" is read as one.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Frame13 caption="设备地址队列 -- 共有4条设备地址记录")")));
    // Two boxes only: the -1 refusal and the duplicate.
    EXPECT_EQ(messages(r),
              QStringLiteral(R"(msgbox icon=critical title="错误" text="地址列表中选中的地址码“-1”无效，地址码必须为0-254的整数，请修改后再发送！" answer=OK)"
                             "\n"
                             R"(msgbox icon=none title="" text="地址码已存在，不能重复！" answer=OK)"));
    // "05" is device 5; the caption goes off at 3 and 5 only.
    ASSERT_TRUE(sim.waitForReceived(8, 3000));
    // The refused first click adds nothing to the line, so all that arrives is the one eight-byte
    // frame waited for above.
    EXPECT_EQ(sim.received().toHex(' ').toUpper(), "5A 5B FF 19 00 02 03 05");
    EXPECT_FALSE(sim.device(0).captionOn);
    EXPECT_FALSE(sim.device(1).captionOn);
    // The duplicate "5" selected the row "05"; picking it shows its empty description.
    EXPECT_TRUE(r.transcript.contains(QStringLiteral(R"(show Text8(1) text="")")));
    // Row 2 was unticked by the script, and the fourth row, which had no character in the file, is
    // saved as 0.
    EXPECT_EQ(home.readRaw("Lv1Checked.TXT"), "1100");
    // Nothing was added or changed, so the seeded bytes come back untouched.
    EXPECT_EQ(dataFile(), file); // nothing was added or changed
}

} // namespace
