// The send editor as the operator uses it, against the simulated device on a pseudo-terminal: the
// question before characters the devices cannot show, drafts kept across a restart, Ctrl+Enter, and
// the counter beside the editor.
#include "common/TextFile.h"
#include "send/SendDrafts.h"
#include "sim/SimPty.h"
#include "ui/widgets/Controls.h"

#include "WindowFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

namespace {

class SendEditor : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        ports.set(1, sim.slavePath());
    }
    // A window on COM1, the simulated device, showing the send panel in a mode.
    void open(int mode = 0)
    {
        start();
        Controls::choose(find<QComboBox>("Combo1"), 1);
        waitForLine();
        choose(mode);
    }
    void choose(int mode) { Controls::choose(find<QComboBox>("Combo8"), mode); }
    QPlainTextEdit* editor() const { return find<QPlainTextEdit>("RichTextBox1(0)"); }
    QString shown() const { return editorText("RichTextBox1(0)"); }
    bool offered() const { return !find<QWidget>("DraftOffer")->isHidden(); }
    void sendWithCtrlEnter(Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(editor(), key, modifiers);
        waitForLine();
    }
    // Everything the device heard from `from` on, once it has `bytes` bytes of it.
    std::string heard(qsizetype from, qsizetype bytes) const
    {
        EXPECT_TRUE(sim.waitForReceived(int(from + bytes), 3000));
        return sim.received().mid(from).toHex(' ').toUpper().toStdString();
    }

    sim::SimPty sim;
};

const char* const kGreetingOnAir = "5A 5B FF 22 00 00 00 00 0C BB B6 D3 AD A3 BF B9 E2 C1 D9 A3 BF";

TEST_F(SendEditor, CharactersTheDevicesLackAreNamedBeforeAnythingIsQueued)
{
    open();
    Controls::setEditorText(editor(), QString::fromUtf8("欢迎😀光临€"));
    const qsizetype before = sim.received().size();

    prompter.answers = {MsgAnswer::No};
    find<QPushButton>("Command25(0)")->click();
    waitForLine();
    ASSERT_EQ(prompter.texts(), QStringList{QString::fromUtf8("以下字符设备无法显示：😀 €，仍然发送吗？")});
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Question);
    const QString status = find<QLabel>("StatusLine")->text();
    EXPECT_TRUE(status.startsWith(QString::fromUtf8("刷新发送（滚动—内置大号字库）"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QString::fromUtf8("未发送"))) << status.toStdString();
    EXPECT_FALSE(QFile::exists(dirs.saveFile("Fszk_Gdd.TXT"))); // not kept as the last text sent

    // Yes: as it always went, a full-width question mark for each. Only these bytes reach the device,
    // so the answer No wrote nothing.
    prompter.answers = {MsgAnswer::Yes};
    find<QPushButton>("Command25(0)")->click();
    waitForLine();
    EXPECT_EQ(prompter.messages.size(), 2);
    EXPECT_EQ(heard(before, 21), kGreetingOnAir);
    EXPECT_TRUE(QFile::exists(dirs.saveFile("Fszk_Gdd.TXT")));
}

TEST_F(SendEditor, CtrlEnterSendsWhatTheEditorHoldsAsARefresh)
{
    const struct
    {
        const char* name;
        int mode;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* written;
    } cases[] = {
        {"scroll, Ctrl+Return", 1, Qt::Key_Return, Qt::ControlModifier, "5A 5B FF 22 00 00 01 00 04 A3 C1 A3 C2"},
        {"static, Ctrl+Enter on the keypad", 9, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier,
         "5A 5B FF 23 00 01 05 03 00 96 30 04 A3 C1 A3 C2"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choose(c.mode);
        Controls::setEditorText(editor(), QStringLiteral("AB"));
        const qsizetype before = sim.received().size();
        sendWithCtrlEnter(c.key, c.modifiers);
        EXPECT_EQ(heard(before, (qsizetype(strlen(c.written)) + 1) / 3), c.written);
        EXPECT_EQ(shown(), QStringLiteral("AB")); // no line break typed
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
}

// A draft typed in the first window reaches the disk while that window is still open, as if it were
// about to crash; the second window on the same folder starts as ever, offers the drafts, and a send
// of one clears only that one.
TEST_F(SendEditor, DraftsOutliveARestartWithoutChangingWhatStartUpShows)
{
    const QString lastSent = QString::fromUtf8("昨天的字幕");
    ASSERT_TRUE(TextFile::write(dirs.saveFile("Fszk_Gdd.TXT"), lastSent));
    open(0);
    EXPECT_EQ(shown(), lastSent);
    EXPECT_FALSE(offered());
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), " 20:00");
    const QString scrollDraft = lastSent + QStringLiteral(" 20:00");
    choose(9);
    const QString staticDraft = QString::fromUtf8("抽奖😀");
    Controls::setEditorText(editor(), staticDraft);
    const QString keptIn = dirs.saveFile("send_drafts.json");
    for (int i = 0; i < 100 && !QFile::exists(keptIn); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(QFile::exists(keptIn));

    std::unique_ptr<Form1> first = std::move(form);
    open(0);
    EXPECT_EQ(shown(), lastSent);
    EXPECT_TRUE(offered());
    QTest::mouseClick(find<QWidget>("DraftOffer"), Qt::LeftButton);
    EXPECT_EQ(shown(), scrollDraft);
    EXPECT_FALSE(offered());
    // Each text mode keeps its own draft.
    choose(9);
    ASSERT_TRUE(offered());
    QTest::mouseClick(find<QWidget>("DraftOffer"), Qt::LeftButton);
    EXPECT_EQ(shown(), staticDraft);
    choose(0);
    EXPECT_EQ(shown(), lastSent);
    ASSERT_TRUE(offered());
    QTest::mouseClick(find<QWidget>("DraftOffer"), Qt::LeftButton);
    EXPECT_EQ(shown(), scrollDraft);
    // Undone, the editor shows the last text sent again, and the draft is still offered.
    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), lastSent);
    ASSERT_TRUE(offered());
    QTest::mouseClick(find<QWidget>("DraftOffer"), Qt::LeftButton);
    const qsizetype before = sim.received().size();
    sendWithCtrlEnter();
    EXPECT_EQ(heard(before, 9 + 22), "5A 5B FF 22 00 00 00 00 16 D7 F2 CC EC B5 C4 D7 D6 C4 BB A1 A1 A3 B2 A3 B0 "
                                     "A3 BA A3 B0 A3 B0");
    EXPECT_FALSE(offered());
    // On the disk at once: the text is on air, and no later last text may bring it back as unsent.
    SendDrafts kept(keptIn);
    kept.load();
    EXPECT_EQ(kept.draft(SendMode::ScrollLargeFont), QString());
    EXPECT_EQ(kept.draft(SendMode::StaticSmallFont), staticDraft);
    first.reset();

    // Once more: what was sent is what start-up shows, with nothing to offer; the other draft stays.
    form.reset();
    open(0);
    EXPECT_EQ(shown(), scrollDraft);
    EXPECT_FALSE(offered());
    choose(9);
    EXPECT_TRUE(offered());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
}

TEST_F(SendEditor, CounterShowsWhatTheModeTakesAsTheOperatorTypes)
{
    open();
    const struct
    {
        int mode;
        const char* text;
        const char* typed;
        const char* before;
        const char* after;
    } rows[] = {
        {0, "你好", "ab", "2 / 2000 字", "4 / 2000 字"},
        {8, "中\r\n文", "c", "5 / 255 字节", "7 / 255 字节"},
    };
    for (const auto& r : rows) {
        choose(r.mode);
        Controls::setEditorText(editor(), QString::fromUtf8(r.text));
        EXPECT_EQ(find<QLabel>("TextUse")->text(), QString::fromUtf8(r.before)) << r.mode;
        EXPECT_FALSE(find<QWidget>("TextUse")->isHidden()) << r.mode;
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor(), r.typed);
        EXPECT_EQ(find<QLabel>("TextUse")->text(), QString::fromUtf8(r.after)) << r.mode;
    }
    // A list to pick from has no limit of characters.
    choose(5);
    EXPECT_TRUE(find<QWidget>("TextUse")->isHidden());
}

} // namespace
