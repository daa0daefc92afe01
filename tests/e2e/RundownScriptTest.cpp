// The rundown driven through script mode against the simulated device: items added from the send
// panel, taken by F-keys and Space in the operator's order, and what the history kept of each.
#include "SimScriptFixture.h"

namespace {

// An empty subclass of SimScriptTest, so these tests report under their own suite name while
// sharing its run, received, home and sim.
class RundownScript : public SimScriptTest
{
};

TEST_F(RundownScript, ThreeItemsTakenByFKeysAndSpaceGoOutInTheOrderTaken)
{
    // Each AddToRundownButton click adds whatever the editor holds at that moment, so the three
    // set and add pairs give three items. F4, F2 and Space then take them, and history 3 prints
    // three rows.
    const ScriptRun r = run(QStringLiteral("click Command32\n"
                                           "set RichTextBox1(0) 甲\n"
                                           "click AddToRundownButton\n"
                                           "set RichTextBox1(0) 乙\n"
                                           "click AddToRundownButton\n"
                                           "set RichTextBox1(0) 丙\n"
                                           "click AddToRundownButton\n"
                                           "click RundownButton\n"
                                           "show RundownButton\n"
                                           "key RundownList F4\n"
                                           "key RundownList F2\n"
                                           "key RundownList Space\n"
                                           "history 3\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Three 11-byte frames, one per take, 33 bytes in all. They differ only in their last two
    // bytes, and they arrive in the order taken, not the order added.
    EXPECT_EQ(hex(received(33)), "5A 5B FF 22 00 00 00 00 02 B1 FB "
                                 "5A 5B FF 22 00 00 00 00 02 BC D7 "
                                 "5A 5B FF 22 00 00 00 00 02 D2 D2");
    // The caption counts the items kept, 3 here, and the button is expected disabled once the
    // rundown is open.
    EXPECT_EQ(r.linesStarting("show RundownButton").value(0),
              QStringLiteral("show RundownButton caption=\"节目单（3）\" visible=1 enabled=0"));
    const QStringList history = r.linesStarting("history");
    ASSERT_EQ(history.size(), 3) << r.transcript.toStdString();
    // The rows follow the order taken: 丙 by F4, with its 11 bytes, broadcast target and
    // unconfirmed outcome, then 甲 by F2, then 乙 by Space.
    EXPECT_EQ(history[0], QStringLiteral("history source=rundown command=\"滚动字幕：丙\" target=\"广播\" bytes=11 "
                                         "outcome=unconfirmed summary=\"丙\""));
    EXPECT_TRUE(history[1].contains(QStringLiteral("summary=\"甲\""))) << history[1].toStdString();
    EXPECT_TRUE(history[2].contains(QStringLiteral("summary=\"乙\""))) << history[2].toStdString();
}

TEST_F(RundownScript, AHistoryRowSentAgainReachesTheDeviceAgain)
{
    // The text is sent once from the send panel with Command25(0), then resent from the first row
    // of the history window, which leaves two rows.
    const ScriptRun r = run(QStringLiteral("click Command32\n"
                                           "set RichTextBox1(0) 甲\n"
                                           "click Command25(0)\n"
                                           "click HistoryButton\n"
                                           "select History.HistoryTable 0\n"
                                           "click History.HistoryResend\n"
                                           "history 2\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Both sends put the same 11-byte frame on the line.
    EXPECT_EQ(hex(received(22)), "5A 5B FF 22 00 00 00 00 02 BC D7 5A 5B FF 22 00 00 00 00 02 BC D7");
    const QStringList history = r.linesStarting("history");
    ASSERT_EQ(history.size(), 2) << r.transcript.toStdString();
    EXPECT_TRUE(history[0].startsWith(QStringLiteral("history source=operator command=\"刷新发送（滚动—内置大号字库）\"")))
        << history[0].toStdString();
    // The resent row is kept exactly like the original, source=operator included.
    EXPECT_EQ(history[1], history[0]);
}

TEST_F(RundownScript, AStaticPictureTakenFromTheRundownIsTheStaticPanelsOwnDownload)
{
    // A 100x50 all-black picture is first sent from the static panel with Command30, then added to
    // the rundown and taken from it, and that take must repeat the same download.
    const QString path = home.blackPicture("logo.png", 100, 50);
    const ScriptRun r = run(QStringLiteral("pick %1\nclick Command30\n"
                                           "pick %1\nclick AddToRundownButton\n"
                                           "click RundownButton\nkey RundownList F2\n")
                                .arg(path));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Each download is 717 bytes. Waiting for both before reading keeps the size check from racing
    // the second download.
    ASSERT_TRUE(sim.waitForReceived(2 * 717, 5000)) << r.transcript.toStdString();
    const QByteArray bytes = sim.received();
    ASSERT_EQ(bytes.size(), 2 * 717);
    EXPECT_EQ(hex(bytes.left(16)), "5A 5B FF 88 0E 00 32 00 08 00 50 90 02 00 00 F6");
    // The rundown's download matches the static panel's own, byte for byte.
    EXPECT_EQ(bytes.mid(717), bytes.left(717));
}

TEST_F(RundownScript, AnItemThatCouldNeverGoOutIsNotAdded)
{
    // An empty editor: the send panel would refuse it, so the rundown does not keep it.
    const ScriptRun r = run(QStringLiteral("click Command32\n"
                                           "set RichTextBox1(0) \n"
                                           "click AddToRundownButton\n"
                                           "show RundownButton\n"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // The single box is the refusal. The caption carries no count, so no item was kept, and no
    // byte reached the device.
    EXPECT_EQ(r.linesStarting("msgbox").size(), 1) << r.transcript.toStdString();
    EXPECT_TRUE(r.linesStarting("show RundownButton").value(0).contains(QStringLiteral("caption=\"节目单\"")));
    EXPECT_TRUE(sim.received().isEmpty());
}

} // namespace
