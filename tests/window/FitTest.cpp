// The window on laptop screens: every control can be brought onto the screen with the menu or the
// address book open, the secondary window and the monitor fit beside or over it, and the status
// line's whole text can be reached. The registration runs it on 1280 x 720 and 1366 x 768 screens
// at 96 and 144 dots per inch, and at Qt's own scaling of 1.5 (what a desktop set to 144 dpi gives).
#include "sim/MonitorWindow.h"
#include "LineWait.h"
#include "ui/shell/StatusLine.h"
#include "ui/widgets/DialogPrompter.h"
#include "ui/widgets/Shapes.h"
#include "ui/widgets/Twips.h"
#include "ui/windows/Form2.h"

#include "FakePort.h"
#include "ManualClock.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include <utility>

namespace {

// What a desktop adds around a window: a title bar and borders (the offscreen platform adds less).
QMargins frameAllowance()
{
    return QMargins(Twips::toPx(90), Twips::toPx(450), Twips::toPx(90), Twips::toPx(90));
}

class Fit : public WindowTest
{
protected:
    QRect screenArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    void startShown(WindowLayout layout)
    {
        start(layout);
        form->move(screenArea().topLeft());
        form->show();
    }

    // The window with its frame lies on the screen.
    std::string windowFaults() const
    {
        const QRect outer = form->frameGeometry();
        if (screenArea().contains(outer))
            return "";
        return QStringLiteral("the window %1,%2 %3x%4 with its frame leaves the screen %5x%6")
            .arg(outer.x()).arg(outer.y()).arg(outer.width()).arg(outer.height())
            .arg(screenArea().width()).arg(screenArea().height())
            .toStdString();
    }

    // Every control shown on the page that the window cannot bring onto the screen: each is
    // scrolled to, as Tab or the scroll bar does, and must then lie in the window's view.
    QStringList unreachable(bool onThePageOnly = false) const
    {
        QScrollArea* scroll = form->scrollArea();
        const QRect view(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
        QStringList out;
        for (QWidget* w : form->page()->findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || w->isWindow() ||
                !w->isVisibleTo(form.get()) || qobject_cast<QGroupBox*>(w) || dynamic_cast<RoundedShape*>(w) ||
                dynamic_cast<LineShape*>(w))
                continue;
            // The shipped layout keeps some controls beyond the window's edges on purpose.
            if (onThePageOnly && !form->page()->rect().contains(QRect(w->mapTo(form->page(), QPoint(0, 0)), w->size())))
                continue;
            form->reveal(w); // as the operator scrolls to it
            const QRect at(w->mapToGlobal(QPoint(0, 0)), w->size());
            if (!view.contains(at) || !screenArea().contains(at))
                out << QStringLiteral("%1 at %2,%3").arg(w->objectName()).arg(at.x()).arg(at.y());
        }
        return out;
    }
};

// The registration names the screen the test runs on: its size in the window's pixels and density.
TEST_F(Fit, RunsOnTheScreenItIsMeantFor)
{
    const QByteArray wanted = qgetenv("EXPECTED_SCREEN");
    if (wanted.isEmpty())
        GTEST_SKIP() << "no screen named";
    const QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(QStringLiteral("%1x%2@%3")
                  .arg(screen->geometry().width())
                  .arg(screen->geometry().height())
                  .arg(screen->logicalDotsPerInchX())
                  .toStdString(),
              wanted.toStdString());
}

TEST_F(Fit, EveryControlIsReachableWithEitherDrawerOpen)
{
    startShown(WindowLayout::Full);
    const struct
    {
        const char* what;
        std::function<void()> open;
        const char* drawer;
    } cases[] = {
        {"menu", [this] { find<ClickLabel>("Label8")->clicked(); }, "Frame1"},
        {"address book", [this] { find<QPushButton>("AddressBookButton")->click(); }, "Frame13"},
        {"no drawer", [this] { find<QPushButton>("AddressBookButton")->click(); }, "Frame12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        ASSERT_TRUE(find<QWidget>(c.drawer)->isVisibleTo(form.get()));
        EXPECT_EQ(windowFaults(), "");
        // The drawer just opened is in view, as far down as the window reaches.
        QScrollArea* scroll = form->scrollArea();
        const QRect view(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
        const QRect drawer(find<QWidget>(c.drawer)->mapToGlobal(QPoint(0, 0)), find<QWidget>(c.drawer)->size());
        EXPECT_TRUE(view.intersects(drawer));
        EXPECT_EQ(unreachable().join(QLatin1Char('\n')).toStdString(), "");
    }
    // The items that were out of sight and the address book's buttons, by name.
    find<ClickLabel>("Label8")->clicked();
    for (const char* name : {"Label2(4)", "Label2(9)", "Label2(19)"}) {
        QWidget* w = find<QWidget>(name);
        form->reveal(w);
        EXPECT_TRUE(screenArea().contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()))) << name;
    }
    find<QPushButton>("AddressBookButton")->click();
    for (const char* name : {"Command19", "Command22", "Command28"}) {
        QWidget* w = find<QWidget>(name);
        form->reveal(w);
        EXPECT_TRUE(screenArea().contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()))) << name;
    }
}

// The port and baud lists pop up beside their menu items however far the page is scrolled.
TEST_F(Fit, MenuListsPopUpBesideTheirItemsOnAScrolledPage)
{
    startShown(WindowLayout::Full);
    find<ClickLabel>("Label8")->clicked();
    for (const auto& [item, list] : {std::pair{"Label2(5)", "Combo2"}, std::pair{"Label2(6)", "Combo1"}}) {
        SCOPED_TRACE(item);
        QWidget* at = find<QWidget>(item);
        form->reveal(at);
        find<ClickLabel>(item)->clicked();
        auto* popped = find<QComboBox>(list);
        ASSERT_TRUE(popped->isVisible());
        const QPoint from = at->mapToGlobal(QPoint(0, 0));
        const QPoint to = popped->mapToGlobal(QPoint(0, 0));
        EXPECT_NEAR(to.x() - from.x(), Twips::toPx(150), 2);
        EXPECT_NEAR(to.y() - from.y(), -Twips::toPx(70), 2);
        popped->hidePopup();
    }
}

TEST_F(Fit, ShippedLayoutWithItsMenuFitsToo)
{
    startShown(WindowLayout::Shipped);
    find<ClickLabel>("Label8")->clicked();
    EXPECT_EQ(windowFaults(), "");
    EXPECT_EQ(unreachable(true).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(Fit, HelpAndMonitorFitBesideOrOverTheWindow)
{
    startShown(WindowLayout::Full);
    find<QPushButton>("Command4")->click();
    Form2* help = form->form2();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    EXPECT_TRUE(screenArea().contains(help->frameGeometry())) << help->width() << "x" << help->height();
    // A desktop's title bar and borders would fit as well.
    EXPECT_LE(help->height() + frameAllowance().top() + frameAllowance().bottom(), screenArea().height());
    // Centred over the main window, as far as the screen allows.
    EXPECT_LE(std::abs(help->geometry().center().x() - form->geometry().center().x()), 2);

    sim::MonitorWindow monitor([] { return std::optional<sim::DeviceState>(); }, [] { return qint64(0); });
    monitor.showBeside(form.get());
    const QRect outer = monitor.frameGeometry();
    EXPECT_TRUE(screenArea().contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x"
                                              << outer.height();
    EXPECT_FALSE(outer.intersects(form->frameGeometry())) << "the monitor covers the window";
    EXPECT_GE(monitor.width(), sim::MonitorWindow::kMinimumPictureWidth);
}

// A queue of sixty devices: the row shows the command and its result, the whole text is the
// label's own, its tooltip and, a click away, the run's record.
TEST_F(Fit, StatusLineShowsTheEndAndKeepsTheWholeText)
{
    QByteArray book, marks;
    for (int a = 1; a <= 60; ++a) {
        book += QByteArray::number(a + 100) + "\r\nroom\r\n";
        marks += '1';
    }
    ASSERT_TRUE(writeFileBytes(dirs.programFile("data.txt"), book));
    ASSERT_TRUE(writeFileBytes(dirs.saveFile("Lv1Checked.TXT"), marks));
    ManualClock testClock;
    FakePort::Line line(testClock);
    startShown(WindowLayout::Full);
    form->link().setPortFactory([&line](const QString&) { return std::make_unique<FakePort>(line); });
    find<QPushButton>("Command32")->click();
    find<QRadioButton>("Option2(2)")->setChecked(true);
    Controls::setEditorText(find<QPlainTextEdit>("RichTextBox1(0)"), QStringLiteral("AB"));
    find<QPushButton>("Command25(0)")->click();
    waitForLinesIdle(form->lines());
    ASSERT_FALSE(line.written.isEmpty());

    auto* label = find<QLabel>("StatusLine");
    const QString whole = label->text();
    EXPECT_TRUE(whole.contains(QStringLiteral("地址队列：101 102 103")) && whole.contains(QStringLiteral(" 160，")))
        << whole.toStdString();
    EXPECT_TRUE(whole.endsWith(QStringLiteral("设备对此命令不回复确认"))) << whole.toStdString();

    const QString shown = form->findChild<StatusLine*>()->shownText();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("刷新发送（滚动—内置大号字库）"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("设备对此命令不回复确认"))) << shown.toStdString();
    // A queue cut short still says how many it holds.
    EXPECT_TRUE(shown.contains(QStringLiteral("（共 60 个）")) || shown.contains(QStringLiteral("60 个地址")))
        << shown.toStdString();
    EXPECT_TRUE(label->toolTip().contains(whole));

    find<ClickLabel>("StatusLine")->clicked();
    ASSERT_NE(form->form2(), nullptr);
    EXPECT_TRUE(form->form2()->isVisible());
    EXPECT_TRUE(Controls::editorText(form->form2()->textArea()).contains(whole));
}

// A box the program gives no title shows the main window's caption, over the main window; the
// program's request keeps its empty title (script mode prints that).
TEST_F(Fit, BoxesTakeTheWindowsCaptionAndOpenOverIt)
{
    startShown(WindowLayout::Full);
    form->move(screenArea().topLeft() + QPoint(40, 20));
    DialogPrompter boxes;
    boxes.setMainWindow(form.get());
    const struct
    {
        QString title;
        QString shown;
    } cases[] = {{QString(), form->windowTitle()}, {QStringLiteral("错误"), QStringLiteral("错误")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QString title;
        QPoint centre;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            centre = box->geometry().center();
            box->close();
        });
        const MessageRequest request{QStringLiteral("串口尚未打开!"), c.title, MsgIcon::Critical, MsgButtons::Ok, MsgAnswer::Ok};
        boxes.message(request);
        EXPECT_EQ(title, c.shown);
        EXPECT_TRUE(request.title == c.title);
        EXPECT_LE((centre - form->geometry().center()).manhattanLength(), 40)
            << centre.x() << "," << centre.y() << " " << form->geometry().center().x() << ","
            << form->geometry().center().y();
    }
    EXPECT_EQ(DialogPrompter::shownTitle(QString(), QStringLiteral("主窗口")), QStringLiteral("主窗口"));
}

} // namespace
