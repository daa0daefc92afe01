// Which panel the work area shows, the layout routine and the pop-up selectors.
#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "link/PortMap.h"
#include "ui/widgets/Controls.h"
#include "ui/shell/Form1.h"
#include "ui/shell/TopBar.h"

#include "WindowFixture.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class Navigation : public WindowTest
{
protected:
    Navigation() { start(); }
};

TEST_F(Navigation, StaticPanelCopiesItsEditorIntoTheHolder)
{
    // The text has a CRLF line break and non-ASCII characters, so the comparison below checks that
    // the copy keeps both.
    Controls::setEditorText(find<QPlainTextEdit>("RichTextBox4"), QString::fromUtf8("台标\r\n第二行"));
    form->showPanel(CurrentPanel::StaticContent);
    auto* holder = find<QTextEdit>("Text13");
    EXPECT_EQ(Controls::editorText(holder), QString::fromUtf8("台标\r\n第二行"));
    // The holder is expected to take the width of the RichTextBox4 editor it copies from.
    EXPECT_EQ(holder->width(), find<QPlainTextEdit>("RichTextBox4")->width());
    // The frames of the other panels, the two send buttons and Frame13 must all be hidden while
    // the static panel is up.
    for (const char* hidden : {"Frame15", "Frame10", "Frame4", "Frame14", "Text10", "Text11", "Command25(0)",
                               "Command25(1)", "Frame13"})
        EXPECT_TRUE(find<QWidget>(hidden)->isHidden()) << hidden;
    // The shown panel's own button is disabled, while the send panel's button stays enabled so the
    // operator can switch away.
    EXPECT_FALSE(find<QPushButton>("Command26")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("Command32")->isEnabled());
}

TEST_F(Navigation, EachPanelButtonShowsOnlyItsFrame)
{
    // Each row pairs a panel button with the frame it should reveal and the value currentPanel()
    // should report afterwards.
    const struct
    {
        const char* button;
        const char* frame;
        CurrentPanel panel;
    } panels[] = {{"Command5", "Frame15", CurrentPanel::ScrollParameters},
                  {"Command43", "Frame14", CurrentPanel::ShortcutEditor},
                  {"Command15", "Frame10", CurrentPanel::MessageEditor},
                  {"Command26", "Frame12", CurrentPanel::StaticContent},
                  {"Command32", "Frame4", CurrentPanel::Send}};
    // Buttons are clicked in table order, so each click also has to hide the frame the previous
    // click showed.
    for (const auto& p : panels) {
        find<QPushButton>(p.button)->click();
        EXPECT_EQ(form->currentPanel(), p.panel) << p.button;
        for (const char* frame : {"Frame15", "Frame14", "Frame10", "Frame12", "Frame4"})
            EXPECT_EQ(find<QWidget>(frame)->isHidden(), qstrcmp(frame, p.frame) != 0) << p.button << " " << frame;
        EXPECT_FALSE(find<QPushButton>(p.button)->isEnabled());
        // Every panel but the send panel sits at the same place in the work area.
        if (p.panel != CurrentPanel::Send) {
            EXPECT_EQ(Controls::left(find<QWidget>(p.frame)), 120);
            EXPECT_EQ(Controls::top(find<QWidget>(p.frame)), 1260);
        }
    }
}

TEST_F(Navigation, MessageEditorRefillsItsListsEachTimeItOpens)
{
    auto* editor = find<QPlainTextEdit>("Text7");
    Controls::setEditorText(editor, QStringLiteral("typed"));
    // Both passes first move the lists away from their defaults, so the second open proves the
    // lists are refilled rather than kept from the first.
    for (int open = 0; open < 2; ++open) {
        find<QComboBox>("Combo10(1)")->setCurrentIndex(3);
        find<QComboBox>("Combo10(3)")->setCurrentIndex(7);
        find<QPushButton>("Command15")->click();
        for (const char* name : {"Combo10(1)", "Combo10(2)"}) {
            auto* list = find<QComboBox>(name);
            // Both lists get 41 entries; the first and last entries are checked by their text
            // below, and the selection goes back to 原形.
            EXPECT_EQ(list->count(), 41) << name;
            EXPECT_EQ(list->currentText(), QStringLiteral("原形")) << name;
        }
        EXPECT_EQ(find<QComboBox>("Combo10(1)")->itemText(0), QStringLiteral("上移20"));
        EXPECT_EQ(find<QComboBox>("Combo10(2)")->itemText(40), QStringLiteral("放大20"));
        // Combo10(3) was set to 7 above and must be back at index 0 after the panel opens.
        EXPECT_EQ(find<QComboBox>("Combo10(3)")->currentIndex(), 0);
        // Nothing downloaded yet: the editor keeps what it holds.
        EXPECT_EQ(Controls::editorText(editor), QStringLiteral("typed"));
        EXPECT_FALSE(editor->isHidden());
        // Leaving for the send panel hides the editor, so the next pass opens the message editor
        // again from a closed state.
        find<QPushButton>("Command32")->click();
        EXPECT_TRUE(editor->isHidden());
    }
    // Arranged inside the panel as documented.
    EXPECT_EQ(Controls::left(find<QWidget>("Command24")), 8070);
    EXPECT_EQ(Controls::top(find<QWidget>("Label14(2)")), 1845);
}

TEST_F(Navigation, LayoutRoutinePlacesAddressBookAndMenuBelowTheSendPanel)
{
    form->ArrangeMainWindow();
    // Positions in whole pixels: 4035 and 7210 twips at 96 dots per inch.
    EXPECT_EQ(find<QWidget>("Frame13")->y(), 269);
    EXPECT_EQ(find<QWidget>("Frame13")->x(), 8);
    EXPECT_EQ(find<QWidget>("Frame1")->y(), 481);
    // After the layout routine runs, the static panel is the current one.
    EXPECT_EQ(form->currentPanel(), CurrentPanel::StaticContent);
}

TEST_F(Navigation, HideSelectorsOnlyActsWhenAListIsShown)
{
    auto* spare = find<QComboBox>("Combo3");
    spare->show();
    form->HideSelectors(); // port and baud lists hidden: nothing changes, not even Combo3
    EXPECT_FALSE(spare->isHidden());

    // Once Combo1 is visible, a single call hides all three lists, including Combo3, which the
    // first call left alone.
    find<QComboBox>("Combo1")->show();
    form->HideSelectors();
    EXPECT_TRUE(find<QComboBox>("Combo1")->isHidden());
    EXPECT_TRUE(find<QComboBox>("Combo2")->isHidden());
    EXPECT_TRUE(spare->isHidden());
}

TEST_F(Navigation, PortButtonPopsTheListUpUnderIt)
{
    auto* button = find<QPushButton>("Command10");
    button->click();
    auto* list = find<QComboBox>("Combo1");
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(list->x(), button->x());
    // The list opens 315 units below the button's top, in the units Controls::top reports, with
    // the button's x and width.
    EXPECT_EQ(Controls::top(list), Controls::top(button) + 315);
    EXPECT_EQ(list->width(), button->width());
    // Closes any pop-up the click opened, so it does not outlive this test.
    list->hidePopup();
}

} // namespace
