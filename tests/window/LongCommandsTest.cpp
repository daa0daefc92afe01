// The two long device commands on the real window: the device read shows the rate it tries, the
// scan shows the address it asks, and both stop when the operator cancels. The cancel is clicked
// when the simulated device hears a given frame, never after a guessed time.
#include "WindowFixture.h"

#include "sim/SimPty.h"
#include "ui/windows/Form2.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class LongCommands : public WindowTest
{
protected:
    // Once the devices hear a frame whose log line starts with `line`: note the progress window's
    // detail line and click its cancel button, on the window's thread.
    void cancelWhenHeard(sim::SimPty& sim, const QString& line)
    {
        sim.setLogSink([this, line](const QString& heard) {
            if (!heard.startsWith(line))
                return;
            QMetaObject::invokeMethod(
                form.get(),
                [this] {
                    Form2* window = form->progressWindow();
                    if (!window || !detail.isEmpty())
                        return;
                    detail = window->findChild<QLabel*>("ProgressDetail")->text();
                    window->findChild<QPushButton*>("ProgressCancel")->click();
                },
                Qt::QueuedConnection);
        });
    }

    QString detail;
};

TEST_F(LongCommands, DeviceReadShowsTheRateAndStops)
{
    sim::SimPty sim({sim::DeviceConfig{5, 0x21, 3}});
    ASSERT_TRUE(sim.start());
    ports.set(1, sim.slavePath());
    start();
    Controls::choose(find<QComboBox>("Combo1"), 1);
    waitForLine();
    cancelWhenHeard(sim, "bytes at 2400 baud");
    prompter.answers = {MsgAnswer::Yes};
    find<QPushButton>("Command14")->click();
    waitForLine();
    sim.setLogSink({});

    EXPECT_EQ(detail, QString::fromUtf8("正在尝试 2400 波特（第 2 种，共 8 种）"));
    ASSERT_EQ(prompter.messages.size(), 1); // the confirmation only: stopping is no failure
    EXPECT_EQ(form->link().settings(), "115200,N,8,1");
    EXPECT_EQ(read("BTL.TXT"), "7");
    EXPECT_EQ(find<QLineEdit>("Text1")->text(), "0");
    EXPECT_EQ(sim.received().size(), 2 * 6); // the queries at 1200 and 2400, nothing after
}

TEST_F(LongCommands, LongScanShowsWhereItIsAndStops)
{
    sim::SimPty sim({sim::DeviceConfig{1, 0x21, 7}, sim::DeviceConfig{3, 0x21, 7}});
    ASSERT_TRUE(sim.start());
    ports.set(1, sim.slavePath());
    start();
    Controls::choose(find<QComboBox>("Combo1"), 1);
    waitForLine();
    auto* address = find<QLineEdit>("Text8(0)");
    auto* list = find<QTreeWidget>("ListView1");
    for (int a = 1; a <= 30; ++a) {
        address->setText(QString::number(a));
        find<QPushButton>("Command19")->click();
        list->topLevelItem(a - 1)->setCheckState(0, Qt::Checked);
    }
    cancelWhenHeard(sim, "to 05  0x12");
    find<QPushButton>("Command28")->click();
    waitForLine();
    sim.setLogSink({});

    // The detail names the address asked when the cancel came, of 30, with the two found so far.
    EXPECT_TRUE(detail.startsWith(QString::fromUtf8("正在询问地址 "))) << detail.toStdString();
    EXPECT_TRUE(detail.endsWith(QString::fromUtf8("个，共 30 个），已找到 2 台"))) << detail.toStdString();
    const int asked = int(sim.received().size() / 6);
    EXPECT_GE(asked, 5);
    EXPECT_LT(asked, 30);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text,
              QString::fromUtf8("扫描已停止，已询问%1个地址。\r\n共检测到2个连接的设备，分别为：\r\n地址码为：1的设备\r\n"
                                "地址码为：3的设备\r\n")
                  .arg(asked));
    EXPECT_TRUE(!form->progressWindow() || form->progressWindow()->isHidden()); // the progress window is gone
}

} // namespace
