// The static panel in the real window: its layout, the held nudge's end on a release anywhere, and
// the please-wait window while a data block crosses the line.
#include "ui/panels/static/HeldNudge.h"
#include "PictureFiles.h"
#include "ui/shell/TopBar.h"
#include "ui/widgets/Controls.h"
#include "ui/windows/Form2.h"
#include "ui/windows/SecondaryWindow.h"

#include "WindowFixture.h"
#include "engine/CommandProgress.h"
#include "sim/SimPty.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the window's events until the condition holds or the bound passes.
bool runUntil(const std::function<bool()>& condition, int boundMs = 5000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF at = widget->rect().center();
    QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

class StaticPanelWindow : public WindowTest
{
protected:
    // The window with COM1 on the simulated device.
    void startOnSimulator()
    {
        write(QStringLiteral("BTL.TXT"), "5");
        ASSERT_TRUE(sim.start());
        ports.set(1, sim.slavePath());
        start();
        Controls::choose(form->topBar()->portList(), 1);
        waitForLine();
    }

    sim::SimPty sim{{sim::DeviceConfig{0, 0x21, 5}}}; // 38,400 baud
};

TEST_F(StaticPanelWindow, NothingOverlapsAndNoCaptionIsCut)
{
    start();
    auto* frame = find<QGroupBox>("Frame12");
    ASSERT_FALSE(frame->isHidden());
    QList<QWidget*> shown;
    for (QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isHidden())
            shown.append(w);
    }
    ASSERT_GE(shown.size(), 35);
    const QRect inside = frame->contentsRect();
    for (QWidget* w : shown) {
        const std::string name = w->objectName().toStdString();
        EXPECT_TRUE(inside.contains(w->geometry())) << name;
        // Captions fit their controls: a label's or a button's text is never cut.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            EXPECT_LE(w->sizeHint().width(), w->width()) << name;
            EXPECT_LE(w->fontMetrics().height(), w->height()) << name;
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // A push button's own hint has a minimum width; what counts is its caption and margins.
            EXPECT_LE(w->fontMetrics().horizontalAdvance(button->text()) + 8, w->width()) << name;
            EXPECT_LE(w->fontMetrics().height() + 4, w->height()) << name;
        }
        for (QWidget* other : shown) {
            if (other != w && other->objectName() < w->objectName()) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << name << " and " << other->objectName().toStdString();
            }
        }
    }
}

TEST_F(StaticPanelWindow, EveryControlWithItsCaption)
{
    start();
    const struct
    {
        const char* name;
        const char* caption;
    } buttons[] = {
        {"Command30", "下载图片"}, {"Command31", "下载字符"}, {"Command9", "修改并保存显示参数"},
        {"Command1(0)", "<"},     {"Command1(1)", ">"},     {"Command27(0)", "∧"},
        {"Command27(1)", "∨"},    {"Command6(0)", "<"},     {"Command6(1)", ">"},
        {"Command7(0)", "∧"},     {"Command7(1)", "∨"},     {"Option5(0)", "文字横排"},
        {"Option5(1)", "文字纵排"}, {"Check4", "粗体"},
    };
    for (const auto& b : buttons)
        EXPECT_EQ(find<QAbstractButton>(b.name)->text(), QString::fromUtf8(b.caption)) << b.name;
    EXPECT_EQ(find<QLabel>("Label15")->text(), QStringLiteral("<< 清除"));
    QStringList captions;
    for (QLabel* label : find<QGroupBox>("Frame12")->findChildren<QLabel*>())
        captions.append(label->text());
    for (const char* caption : {"水平位移", "垂直位移", "背景", "图文亮度", "点阵提取时灰度调整", "字符点阵", "字体",
                                "行距", "字符垂直调整", "增高", "← 粗调", "← 细调"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(find<QComboBox>("Combo13")->currentIndex(), 16);
    EXPECT_EQ(find<QComboBox>("Combo27")->currentText(), QStringLiteral("黑色图文"));
    EXPECT_TRUE(find<QRadioButton>("Option5(0)")->isChecked());
}

// A release anywhere ends the repeat, as when the operator lets go over a message box.
TEST_F(StaticPanelWindow, ReleaseElsewhereEndsTheHeldNudge)
{
    startOnSimulator();
    auto* held = form->findChild<HeldNudge*>();
    ASSERT_NE(held, nullptr);
    sendMouse(find<QWidget>("Command1(1)"), QEvent::MouseButtonPress, Qt::RightButton); // any button
    EXPECT_TRUE(held->held());
    ASSERT_TRUE(runUntil([&] { return sim.received().size() >= 12; }));
    sendMouse(find<QWidget>("Frame12"), QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_FALSE(held->held());
    ASSERT_TRUE(runUntil([&] { return !held->repeating(); }));
    // Nothing after the repeat ended: the device's place is the field's, one step a nudge.
    const int nudges = int(sim.received().size() / 6);
    ASSERT_TRUE(runUntil([&] { return sim.device(0).staticPicture.x == nudges; }));
    EXPECT_EQ(find<QLineEdit>("Text22")->text(), QString::number(nudges));
    EXPECT_FALSE(form->link().isOpen());
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// While the block crosses the line the please-wait window shows how far it has got, and it keeps
// changing: the window never looks frozen.
TEST_F(StaticPanelWindow, PleaseWaitWindowFollowsTheBlock)
{
    sim.setLineRate(true);
    startOnSimulator();
    // 10,801 bytes: 2.8 s at 38,400 baud.
    const QString path = writeBlackPicture(home.filePath(QStringLiteral("wide.png")), 864, 100);
    ASSERT_FALSE(path.isEmpty());
    prompter.picks << path;

    QStringList details;
    QList<int> values;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        Form2* f = form->progressWindow();
        if (!f || !f->isVisible())
            return;
        EXPECT_EQ(f->welcome()->text(), QStringLiteral("正在下载请稍等..."));
        const QString detail = f->findChild<QLabel*>("ProgressDetail")->text();
        if (!detail.isEmpty() && (details.isEmpty() || details.last() != detail))
            details.append(detail);
        if (auto* bar = f->findChild<QProgressBar*>("ProgressBar"); bar && !bar->isHidden())
            values.append(bar->value());
    });
    sampler.start(100);
    find<QAbstractButton>("Command30")->click();
    waitForLine();
    sampler.stop();

    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("下载完成！")});
    EXPECT_FALSE(form->progressWindow() && form->progressWindow()->isVisible());
    // 2.8 s of line time, refreshed every 200 ms: many different lines, each further on.
    ASSERT_GE(details.size(), 4) << details.join(QLatin1Char('|')).toStdString();
    QList<int> sent;
    for (const QString& detail : details) {
        EXPECT_TRUE(detail.startsWith(QStringLiteral("已发送 "))) << detail.toStdString();
        EXPECT_TRUE(detail.contains(QStringLiteral("10,801 字节"))) << detail.toStdString();
        sent.append(detail.section(QLatin1Char(' '), 1, 1).remove(QLatin1Char(',')).toInt());
    }
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end())) << details.join(QLatin1Char('|')).toStdString();
    EXPECT_LT(sent.first(), 5000);
    ASSERT_GE(values.size(), 4);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_LT(values.first(), 500);
}

TEST(ProgressDetail, BytesOnTheLineAndTimeLeft)
{
    EXPECT_EQ(transferText(0, 10801, 2813), QStringLiteral("已发送 0 / 10,801 字节，约剩 3 秒"));
    EXPECT_EQ(transferText(3726, 14191, 10930),
              QStringLiteral("已发送 3,726 / 14,191 字节，约剩 11 秒"));
    EXPECT_EQ(transferText(57996, 57997, 1), QStringLiteral("已发送 57,996 / 57,997 字节，约剩 1 秒"));
    // Everything is on its way; what is left is the device's time to store it.
    EXPECT_EQ(transferText(10801, 10801, 0), QStringLiteral("已发送 10,801 字节，等待设备应答"));
}

} // namespace
