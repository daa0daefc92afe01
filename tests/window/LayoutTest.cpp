// The two arrangements of the main window: in the full layout every panel and function can be
// reached and nothing overlaps or is cut off; the shipped layout shows what the old tool showed.
// Run at 96 and 144 dpi (the registration gives the offscreen screen its density).
#include "ui/shell/Form1.h"
#include "ui/shell/StatusLine.h"
#include "ui/widgets/Shapes.h"
#include "ui/widgets/Twips.h"

#include "FakePort.h"
#include "ManualClock.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The controls the operator sees: named, shown up to the window, and not drawing aids.
QList<QWidget*> shownControls(QWidget* form)
{
    QList<QWidget*> out;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || w->isWindow() ||
            !w->isVisibleTo(form) || dynamic_cast<RoundedShape*>(w) || dynamic_cast<LineShape*>(w))
            continue;
        // Only the controls a panel or the window places, not the parts inside a control.
        QWidget* parent = w->parentWidget();
        if (parent != form && !qobject_cast<QGroupBox*>(parent))
            continue;
        out.append(w);
    }
    return out;
}

// Every pair of shown siblings that overlap, and every control that sticks out of its frame or the
// window.
QStringList layoutFaults(QWidget* form)
{
    QStringList faults;
    const QList<QWidget*> shown = shownControls(form);
    for (QWidget* w : shown) {
        const QRect within = w->parentWidget()->rect();
        if (!within.contains(w->geometry()))
            faults << QStringLiteral("%1 cut by %2").arg(w->objectName(), w->parentWidget()->objectName());
        for (QWidget* other : shown) {
            if (other <= w || other->parentWidget() != w->parentWidget())
                continue;
            if (w->geometry().intersects(other->geometry()))
                faults << QStringLiteral("%1 overlaps %2").arg(w->objectName(), other->objectName());
        }
    }
    return faults;
}

class Layout : public WindowTest
{
protected:
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    std::string faults() const { return layoutFaults(form.get()).join(QLatin1Char('\n')).toStdString(); }
};

TEST_F(Layout, FullLayoutReachesEveryPanelWithNothingOverlapping)
{
    start(WindowLayout::Full);
    EXPECT_EQ(faults(), "") << "at start";
    const struct
    {
        const char* button;
        const char* frame;
    } panels[] = {{"Command5", "Frame15"}, {"Command43", "Frame14"}, {"Command15", "Frame10"},
                  {"Command26", "Frame12"}, {"Command32", "Frame4"}};
    for (const auto& p : panels) {
        ASSERT_TRUE(button(p.button)->isVisibleTo(form.get())) << p.button;
        button(p.button)->click();
        EXPECT_TRUE(find<QWidget>(p.frame)->isVisibleTo(form.get())) << p.button;
        EXPECT_EQ(faults(), "") << p.button;
    }
    // Every send mode arranges the send panel differently.
    for (int mode = 0; mode < 10; ++mode) {
        Controls::choose(find<QComboBox>("Combo8"), mode);
        EXPECT_EQ(faults(), "") << "send mode " << mode;
    }
    for (const char* shown : {"Frame2", "Label8", "Command18", "StatusLine", "AddressBookButton"})
        EXPECT_TRUE(find<QWidget>(shown)->isVisibleTo(form.get())) << shown;
}

TEST_F(Layout, FullLayoutOpensTheMenuAndTheAddressBookInsideTheWindow)
{
    start(WindowLayout::Full);
    const int closedHeight = form->height();
    find<ClickLabel>("Label8")->clicked();
    auto* menu = find<QWidget>("Frame1");
    ASSERT_TRUE(menu->isVisibleTo(form.get()));
    EXPECT_LE(menu->geometry().bottom(), form->height());
    EXPECT_EQ(faults(), "") << "menu";

    button("AddressBookButton")->click();
    auto* book = find<QWidget>("Frame13");
    EXPECT_TRUE(book->isVisibleTo(form.get()));
    EXPECT_FALSE(menu->isVisibleTo(form.get())); // one drawer at a time
    EXPECT_LE(book->geometry().bottom(), form->height());
    EXPECT_EQ(faults(), "") << "address book";

    button("AddressBookButton")->click();
    EXPECT_FALSE(book->isVisibleTo(form.get()));
    EXPECT_EQ(form->height(), closedHeight);
}

TEST_F(Layout, ShippedLayoutHidesWhatTheOldToolHid)
{
    start(WindowLayout::Shipped);
    for (const char* hidden : {"Command32", "Command5", "Command26", "Command43", "Command15", "Frame2", "Frame13",
                               "Frame1", "StatusLine", "AddressBookButton"})
        EXPECT_TRUE(find<QWidget>(hidden)->isHidden()) << hidden;
    // Below the window's height and beyond its width, as shipped.
    EXPECT_GE(Controls::top(find<QWidget>("Label8")), 5800);
    EXPECT_GE(Controls::left(find<QWidget>("Command18")), 9600);
    EXPECT_EQ(form->height(), Twips::toPx(5800));
}

TEST_F(Layout, SwitchingKeepsTheChoiceAndThePanel)
{
    start(WindowLayout::Full);
    button("Command43")->click();
    form->chooseLayout(WindowLayout::Shipped);
    EXPECT_EQ(read("layout.txt"), "1");
    EXPECT_TRUE(find<QWidget>("Frame2")->isHidden());
    EXPECT_FALSE(find<QWidget>("Frame14")->isHidden());
    EXPECT_EQ(Controls::top(find<QWidget>("Frame14")), 1260);
    form->chooseLayout(WindowLayout::Full);
    EXPECT_EQ(read("layout.txt"), "0");
    EXPECT_EQ(Controls::top(find<QWidget>("Frame14")), 1710);
    EXPECT_EQ(faults(), "");

    // The next start comes back in the layout last chosen.
    form->chooseLayout(WindowLayout::Shipped);
    form.reset();
    form = std::make_unique<Form1>(Form1Services{prompter, clock, ports, dirs});
    form->load();
    EXPECT_EQ(form->windowLayout(), WindowLayout::Shipped);
}

// The status line after a send, a refused send and a failed write, on a port of the test's own.
class StatusAfterCommands : public Layout
{
protected:
    StatusAfterCommands() : line(testClock)
    {
        start(WindowLayout::Full);
        form->link().setPortFactory([this](const QString&) { return std::make_unique<FakePort>(line); });
    }
    QString status() const { return find<QLabel>("StatusLine")->text(); }
    void send(const QString& text)
    {
        Controls::setEditorText(find<QPlainTextEdit>("RichTextBox1(0)"), text);
        button("Command25(0)")->click();
        waitForLine();
    }

    ManualClock testClock;
    FakePort::Line line;
};

TEST_F(StatusAfterCommands, ScrollSendSaysWhatWentWhere)
{
    button("Command32")->click();
    send(QStringLiteral("AB"));
    EXPECT_EQ(status(), QString::fromUtf8("刷新发送（滚动—内置大号字库） → 广播，COM1 (/dev/ttyUSB0)，115200 波特，"
                                          "已写入 13 字节，设备对此命令不回复确认"));
}

TEST_F(StatusAfterCommands, RefusedSendSaysNothingWasSent)
{
    button("Command32")->click();
    send(QString());
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(status(), QString::fromUtf8("刷新发送（滚动—内置大号字库），未发送"));
    EXPECT_TRUE(line.written.isEmpty());
}

TEST_F(StatusAfterCommands, FailedWriteSaysSo)
{
    button("Command32")->click();
    line.failAfterBytes = 4;
    line.failCode = 8002;
    send(QStringLiteral("AB"));
    EXPECT_EQ(status(), QString::fromUtf8("刷新发送（滚动—内置大号字库） → 广播，COM1 (/dev/ttyUSB0)，115200 波特，"
                                          "已写入 4 字节，写入失败，命令已中止"));
}

TEST_F(StatusAfterCommands, SaveThatFailsIsToldBesideTheSend)
{
    // A folder where the memo of the sent text should go.
    ASSERT_TRUE(QDir().mkpath(dirs.saveFile("Fszk_Gdd.TXT")));
    button("Command32")->click();
    send(QStringLiteral("AB"));
    EXPECT_TRUE(status().startsWith(QString::fromUtf8("刷新发送（滚动—内置大号字库） → 广播"))) << status().toStdString();
    EXPECT_TRUE(status().contains(QString::fromUtf8("；无法保存 ") + dirs.saveFile("Fszk_Gdd.TXT"))) << status().toStdString();
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].title, QString::fromUtf8("保存失败"));
}

} // namespace
