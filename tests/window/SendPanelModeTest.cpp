// What choosing a send mode does to the send panel.
#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "common/TextFile.h"
#include "link/PortMap.h"
#include "ui/widgets/Controls.h"
#include "ui/shell/Form1.h"
#include "ui/panels/send/SendPanel.h"

#include "WindowFixture.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SendModes : public WindowTest
{
protected:
    // Selects the send mode at this index of Combo8 through Controls::choose. The tests here use
    // indices 0 to 9, and Startup expects the list to hold ten entries.
    void choose(int mode) { Controls::choose(find<QComboBox>("Combo8"), mode); }
    // The editor's text as editorText reads it. The tests compare it with "\r\n" line ends, so
    // line breaks come back in that form and not as the widget's own separators.
    QString editor() const { return editorText("RichTextBox1(0)"); }
    void setEditor(const QString& text) { Controls::setEditorText(find<QPlainTextEdit>("RichTextBox1(0)"), text); }
    // The Frame4 title, which carries the current mode's name after a fixed prefix (see the last
    // check of ControlsPerMode).
    QString caption() const { return find<QGroupBox>("Frame4")->title(); }
    // Clicks the editor at a character position, where each line break counts as one character.
    // The cursor is moved there first so that cursorRect can give the point on screen. A press and
    // a release then go straight to the viewport, as a real click would.
    void clickAt(int position)
    {
        auto* e = find<QPlainTextEdit>("RichTextBox1(0)");
        QTextCursor cursor = e->textCursor();
        cursor.setPosition(position);
        e->setTextCursor(cursor);
        const QPoint at = e->cursorRect(cursor).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, e->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent delivers at once, so the editor has handled the press before the release is
        // built and sent.
        QCoreApplication::sendEvent(e->viewport(), &press);
        // A release reports no buttons held, because none is still down after it.
        QMouseEvent release(QEvent::MouseButtonRelease, at, e->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(e->viewport(), &release);
    }

};

// Rows run out of index order, ending with 1 after 8. Each row therefore also checks that the
// panel is set right when it is reached from the previous row's mode, not only from the start-up
// mode.
TEST_F(SendModes, ControlsPerMode)
{
    start();
    const struct
    {
        int mode;
        const char* send0;
        const char* send1;
        // The shown flags are tested through isHidden(), the widget's own flag, so they hold
        // whether or not the window is on screen.
        bool send1Shown, check8Shown, slotsShown, frame7Shown, frame16Shown, editorEnabled, editorReadOnly;
    } rows[] = {
        {0, "刷新发送", "追加", true, true, false, false, false, true, false},
        {2, "刷新发送", "追加", true, false, true, false, false, true, true},
        {4, "刷新发送", "设为开机", true, false, true, false, false, true, true},
        {5, "刷新发送", "设为开机", true, false, true, false, false, true, true},
        {6, "刷新发送", "小号字体", false, false, false, true, true, true, false},
        {7, "传送图片", "小号字体", false, false, false, true, true, false, false},
        {8, "刷新发送", "小号字体", false, false, false, true, true, true, false},
        {1, "刷新发送", "追加", true, true, false, false, false, true, false},
    };
    for (const auto& r : rows) {
        choose(r.mode);
        EXPECT_EQ(find<QPushButton>("Command25(0)")->text(), QString::fromUtf8(r.send0)) << r.mode;
        EXPECT_EQ(find<QPushButton>("Command25(1)")->text(), QString::fromUtf8(r.send1)) << r.mode;
        EXPECT_EQ(!find<QWidget>("Command25(1)")->isHidden(), r.send1Shown) << r.mode;
        EXPECT_EQ(!find<QWidget>("Check8")->isHidden(), r.check8Shown) << r.mode;
        EXPECT_EQ(!find<QWidget>("Text11")->isHidden(), r.slotsShown) << r.mode;
        EXPECT_EQ(!find<QWidget>("Frame7")->isHidden(), r.frame7Shown) << r.mode;
        EXPECT_EQ(!find<QWidget>("Frame16")->isHidden(), r.frame16Shown) << r.mode;
        EXPECT_EQ(find<QWidget>("RichTextBox1(0)")->isEnabled(), r.editorEnabled) << r.mode;
        EXPECT_EQ(find<QPlainTextEdit>("RichTextBox1(0)")->isReadOnly(), r.editorReadOnly) << r.mode;
        // The prefix is followed by the list's own text at that index, so renaming an entry in
        // Combo8 keeps this check in step.
        EXPECT_EQ(caption(), QString::fromUtf8("当前发送模式 >> ") + find<QComboBox>("Combo8")->itemText(r.mode));
    }
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(SendModes, EachTextModeShowsItsOwnLastText)
{
    // Only mode 1 gets a saved file. Its trailing "\r\n" must not reach the editor: the last line
    // break is dropped on loading.
    ASSERT_TRUE(TextFile::write(dirs.saveFile("Fszk_Gdx.TXT"), QString::fromUtf8("小号\r\n字幕\r\n")));
    start();
    // Mode 0 has no file here, so the built-in default text is what it shows.
    EXPECT_EQ(editor(), QString::fromUtf8("视频彩色字幕机信息发布程序。"));
    choose(1);
    EXPECT_EQ(editor(), QString::fromUtf8("小号\r\n字幕"));
    choose(0);
    EXPECT_EQ(editor(), QString::fromUtf8("视频彩色字幕机信息发布程序。"));
    choose(9); // no memo yet: the editor keeps its text
    EXPECT_EQ(editor(), QString::fromUtf8("视频彩色字幕机信息发布程序。"));
}

// Each of modes 1, 6, 8 and 9 has no saved text here. Coming from the list of mode 5, the editor
// must come back empty and writable, so that no list text is left to be sent as a message.
TEST_F(SendModes, LeavingAListForAnEmptyTextModeEmptiesTheEditor)
{
    start();
    for (int textMode : {1, 6, 8, 9}) {
        choose(5); // the stored-picture list
        // The list's lines begin "[01]:", which confirms the editor held the list before each
        // switch.
        ASSERT_TRUE(editor().startsWith("[01]:"));
        choose(textMode);
        EXPECT_EQ(editor(), QString()) << textMode;
        EXPECT_FALSE(find<QPlainTextEdit>("RichTextBox1(0)")->isReadOnly()) << textMode;
    }
    // A mode with a text of its own shows it, as ever.
    choose(5);
    choose(0);
    EXPECT_EQ(editor(), QString::fromUtf8("视频彩色字幕机信息发布程序。"));
}

// The panel shows mode 2's list first. With 255 in Text1, choosing mode 4 raises one critical
// message and leaves the editor and the caption as they were. The combo itself still moves to 4.
TEST_F(SendModes, ListModesRefuseTheBroadcastAddress)
{
    start();
    choose(2);
    const QString listText = editor();
    const QString listCaption = caption();
    find<QLineEdit>("Text1")->setText("255");
    choose(4);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, QString::fromUtf8("这个操作只能制定特定设备"));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(editor(), listText);
    EXPECT_EQ(caption(), listCaption);
    EXPECT_EQ(find<QComboBox>("Combo8")->currentIndex(), 4); // the list keeps the new mode
    choose(5); // stored pictures are not refused
    EXPECT_EQ(prompter.messages.size(), 1);
}

// Mode 3 fills the editor with its list. The click lands three characters into the third line and
// must pick that row.
TEST_F(SendModes, ChoosingTheThirdRow)
{
    start();
    choose(3);
    const QString line = editor().split("\r\n").at(2);
    // In the widget each break is one character. For lines "[01]:x" and "[02]:y", the join is 13
    // long and +4 gives 17. The third line starts at 14, so 17 is three characters into it.
    clickAt(int(editor().split("\r\n").mid(0, 2).join("\n").size()) + 4);
    EXPECT_EQ(find<QLineEdit>("Text11")->text(), "3");
    // Text10 gets the row's text without its five-character "[03]:" prefix.
    EXPECT_EQ(find<QLineEdit>("Text10")->text(), line.mid(5));
    // The whole row is selected. Qt reports the line break in selectedText as U+2029, so the
    // selection runs through the row's break.
    EXPECT_EQ(find<QPlainTextEdit>("RichTextBox1(0)")->textCursor().selectedText(), line + QChar(0x2029));
}

// Mode 8 applies the eleven-line file. The twelve-line file for mode 9 is ignored, and that mode
// keeps its defaults (Combo26 at 1, Text21 at 150).
TEST_F(SendModes, StaticParameterFileOfElevenLinesIsApplied)
{
    ASSERT_TRUE(TextFile::write(dirs.saveFile("jz_zkda_cs.txt"),
                                "255\r\n0\r\n3\r\n40\r\n9\r\n10\r\n300\r\n25\r\n4\r\n12\r\n1"));
    ASSERT_TRUE(TextFile::write(dirs.saveFile("jz_zkxia_cs.txt"),
                                "255\r\n0\r\n0\r\n20\r\n1\r\n1\r\n100\r\n1\r\n1\r\n1\r\n0\r\n0"));
    start();
    choose(9); // twelve lines: ignored as a whole
    EXPECT_EQ(find<QComboBox>("Combo26")->currentIndex(), 1);
    EXPECT_EQ(find<QLineEdit>("Text21")->text(), "150");
    choose(8);
    EXPECT_EQ(find<QComboBox>("Combo26")->currentIndex(), 3);
    EXPECT_EQ(find<QLineEdit>("Text19")->text(), "40");
    EXPECT_EQ(find<QComboBox>("Combo5")->currentIndex(), 9);
    EXPECT_EQ(find<QComboBox>("Combo25")->currentIndex(), 10);
    EXPECT_EQ(find<QLineEdit>("Text21")->text(), "300");
    EXPECT_EQ(find<QComboBox>("Combo22")->currentIndex(), 25);
    EXPECT_EQ(find<QComboBox>("Combo23")->currentIndex(), 4);
    EXPECT_EQ(find<QComboBox>("Combo21")->currentIndex(), 12);
    EXPECT_TRUE(find<QCheckBox>("Check2")->isChecked());
}

// Turning reads the lines as columns, last line first, and pads short lines with spaces. The first
// column of "AB", "CDE" and "F" is F, C, A; the second is a space, D, B; the third is a space, E,
// a space. While turned the editor is read-only and Option1(1) is disabled. Turning back restores
// the exact original text.
TEST_F(SendModes, VerticalTextTurnsAndComesBack)
{
    start();
    choose(6);
    setEditor("AB\r\nCDE\r\nF");
    find<QRadioButton>("Option1(1)")->click();
    EXPECT_EQ(editor(), "FCA\r\n DB\r\n E ");
    EXPECT_TRUE(find<QPlainTextEdit>("RichTextBox1(0)")->isReadOnly());
    EXPECT_FALSE(find<QRadioButton>("Option1(1)")->isEnabled());
    EXPECT_EQ(Controls::editorText(find<QTextEdit>("Text13")), "FCA\r\n DB\r\n E ");
    find<QRadioButton>("Option1(0)")->click();
    EXPECT_EQ(editor(), "AB\r\nCDE\r\nF");
    EXPECT_FALSE(find<QPlainTextEdit>("RichTextBox1(0)")->isReadOnly());
    EXPECT_TRUE(find<QRadioButton>("Option1(1)")->isEnabled());
}

// In mode 6 the editor's text is copied into Text13, line breaks included, and Text13 is given the
// editor's width.
TEST_F(SendModes, EditorTextFollowsIntoTheHolderInCustomFontMode)
{
    start();
    choose(6);
    setEditor(QString::fromUtf8("静止\r\n字幕"));
    EXPECT_EQ(Controls::editorText(find<QTextEdit>("Text13")), QString::fromUtf8("静止\r\n字幕"));
    EXPECT_EQ(find<QTextEdit>("Text13")->width(), find<QPlainTextEdit>("RichTextBox1(0)")->width());
}

} // namespace
