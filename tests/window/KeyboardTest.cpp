// The window from the keyboard: the layout switch and help keys, Esc and Enter in the secondary
// window, Tab through the window in reading order, and captions no key changes.
#include "sim/SimPty.h"
#include "LineWait.h"
#include "ui/widgets/ReadingOrder.h"
#include "ui/windows/Form2.h"

#include "WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

namespace {

class Keyboard : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        ports.set(1, sim.slavePath());
        start(WindowLayout::Full);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The key as the operator presses it: to the control with the focus, in the active window.
    void press(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* window = to->window();
        if (!window->isActiveWindow()) {
            // As the desktop does when the window is clicked: the platform window asks to be active.
            window->activateWindow();
            QApplication::setActiveWindow(window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        }
        to->setFocus();
        QTest::keyClick(to, Qt::Key(key), modifiers);
    }
    bool viewerShown(const QString& caption) const
    {
        return form->form2() && form->form2()->isVisible() && form->form2()->windowTitle() == caption;
    }
    bool secondaryClosed() const { return !form->form2() || !form->form2()->isVisible(); }
    QString focused() const
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("<none>");
    }

    sim::SimPty sim;
};

TEST_F(Keyboard, KeysDoWhatTheyNameAndCaptionsStay)
{
    const struct
    {
        const char* what;
        std::function<QWidget*()> arrange; // returns the control that takes the key
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> done;
    } cases[] = {
        {"Ctrl+Shift+L: the shipped layout", [this] { return find<QWidget>("Command4"); }, Qt::Key_L,
         Qt::ControlModifier | Qt::ShiftModifier,
         [this] { return form->windowLayout() == WindowLayout::Shipped; }},
        {"Ctrl+Shift+L again: the full layout", [this] { return find<QWidget>("Command4"); }, Qt::Key_L,
         Qt::ControlModifier | Qt::ShiftModifier,
         [this] { return form->windowLayout() == WindowLayout::Full; }},
        {"F1 on the static panel",
         [this] { return find<QWidget>("RichTextBox4"); }, Qt::Key_F1, Qt::NoModifier,
         [this] { return viewerShown(QStringLiteral("使用帮助---编辑静止图文及台标")); }},
        {"Esc closes the help",
         [this]() -> QWidget* { return form->form2()->textArea(); }, Qt::Key_Escape, Qt::NoModifier,
         [this] { return secondaryClosed(); }},
        {"F1 on the send panel names its send mode",
         [this] {
             find<QPushButton>("Command32")->click();
             return find<QWidget>("RichTextBox1(0)");
         },
         Qt::Key_F1, Qt::NoModifier,
         [this] { return viewerShown(QStringLiteral("使用帮助---滚动—内置大号字库")); }},
        {"Esc in the main window closes it too",
         [this]() -> QWidget* { return viewerShown(QStringLiteral("使用帮助---滚动—内置大号字库")) ? find<QWidget>("Text18") : nullptr; },
         Qt::Key_Escape, Qt::NoModifier, [this] { return secondaryClosed(); }},
        {"Esc closes the report",
         [this]() -> QWidget* {
             Controls::choose(find<QComboBox>("Combo1"), 1);
             waitForLinesIdle(form->lines());
             find<ClickLabel>("Label2(8)")->clicked();
             waitForLinesIdle(form->lines());
             return viewerShown(QStringLiteral("字幕信息")) ? form->form2()->textArea() : nullptr;
         },
         Qt::Key_Escape, Qt::NoModifier, [this] { return secondaryClosed(); }},
        {"Esc closes the address dialog",
         [this]() -> QWidget* {
             find<ClickLabel>("Label2(10)")->clicked();
             return form->form2() ? form->form2()->addressField() : nullptr;
         },
         Qt::Key_Escape, Qt::NoModifier,
         [this] { return secondaryClosed() && prompter.messages.isEmpty(); }},
        {"Enter in the address dialog writes the address",
         [this]() -> QWidget* {
             prompter.messages.clear();
             prompter.answers = {MsgAnswer::No}; // "only one device connected?" - no: nothing is sent
             find<ClickLabel>("Label2(10)")->clicked();
             if (!form->form2())
                 return nullptr;
             form->form2()->addressField()->setText(QStringLiteral("7"));
             return form->form2()->addressField();
         },
         Qt::Key_Return, Qt::NoModifier,
         [this] {
             return prompter.messages.size() == 1 &&
                    prompter.messages[0].title == QStringLiteral("向设备写入地址码") && secondaryClosed();
         }},
        // The option buttons of a group are one stop (the chosen one); the arrow keys choose among them.
        {"Tab in a single-line field moves on",
         [this] { return find<QWidget>("Text1"); }, Qt::Key_Tab, Qt::NoModifier,
         [this] { return focused() == QStringLiteral("AddToRundownButton") && find<QLineEdit>("Text1")->text() == "0"; }},
        {"Tab in an editor moves on too",
         [this] { return find<QWidget>("RichTextBox4"); }, Qt::Key_Tab, Qt::NoModifier,
         [this] { return focused() != QStringLiteral("RichTextBox4") && editorText("RichTextBox4").isEmpty(); }},
        {"Shift+Tab moves back",
         [this] {
             find<QPushButton>("Command26")->click();
             return find<QWidget>("Text22");
         },
         Qt::Key_Backtab, Qt::ShiftModifier,
         [this] { return focused() == QStringLiteral("Combo27"); }},
        {"Space on a menu item clicks it",
         [this] {
             find<ClickLabel>("Label8")->clicked();
             return find<QWidget>("Label2(6)"); // ⒊ 串口选择: the port list pops up beside it
         },
         Qt::Key_Space, Qt::NoModifier, [this] { return !find<QWidget>("Combo1")->isHidden(); }},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* target = c.arrange();
        ASSERT_NE(target, nullptr);
        press(target, c.key, c.modifiers);
        EXPECT_TRUE(c.done()) << "focus on " << focused().toStdString();
    }

    // No key is written into a caption ("&帮助" would show as "帮助" with a line under a letter).
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        EXPECT_FALSE(b->text().contains(QLatin1Char('&'))) << b->objectName().toStdString();
    EXPECT_EQ(find<QPushButton>("Command4")->text(), QStringLiteral("帮助"));
}

// Tab from the first control goes through the window as it is read: the top bar, the panel buttons,
// the address mode, then the work area row by row; and comes round to where it began.
TEST_F(Keyboard, TabFollowsTheReadingOrder)
{
    QWidget* first = find<QWidget>("Command10");
    first->setFocus();
    QStringList visited{focused()};
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == first)
            break;
        visited << focused();
    }
    const QStringList top{"Command10", "Command12", "Command14", "Command11(0)", "Command11(1)", "Command4",
                          "Command32", "Command5",  "Command43", "Command15", "RundownButton", "Option2(0)", "Text1"};
    ASSERT_GE(visited.size(), top.size());
    EXPECT_EQ(visited.mid(0, top.size()), top) << visited.join(' ').toStdString();
    // The static panel's first row: its editor, then what stands right of it, and the clear link.
    const qsizetype editor = visited.indexOf("RichTextBox4");
    ASSERT_GE(editor, 0) << visited.join(' ').toStdString();
    EXPECT_LT(visited.indexOf("AddressBookButton"), editor);
    EXPECT_LT(editor, visited.indexOf("Command18"));
    EXPECT_LT(visited.indexOf("StatusLine"), visited.indexOf("Label8"));
    // Each control once.
    EXPECT_EQ(QSet<QString>(visited.begin(), visited.end()).size(), visited.size()) << visited.join(' ').toStdString();
    EXPECT_EQ(QApplication::focusWidget(), first) << "Tab does not come round";
}

} // namespace
