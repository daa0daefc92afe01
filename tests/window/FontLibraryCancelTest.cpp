// The font library download's progress window: the operator stops it between blocks.
#include "content/FontLibrary.h"
#include "sim/SimPty.h"
#include "ui/shell/TopBar.h"
#include "ui/windows/Form2.h"

#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

class FontLibraryCancel : public WindowTest
{
protected:
    // SetUp starts the simulated device, sets its slave path as port 1, opens the window, chooses
    // that port in the top bar's list and waits for the line to go idle. Each test therefore
    // starts with a connection to the simulator already open.
    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        ports.set(1, sim.slavePath());
        start();
        Controls::choose(form->topBar()->portList(), 1);
        waitForLine();
    }
    sim::SimPty sim;
};

TEST_F(FontLibraryCancel, CancelAfterBlockTwoLeavesThreeBlocksAndSaysSo)
{
    const QString path = home.filePath(QStringLiteral("font.bin"));
    // The file is exactly kFontLibraryBytes long and filled with one repeated byte. Its path is
    // queued as the answer the prompter gives to the open dialog.
    ASSERT_TRUE(writeFileBytes(path, QByteArray(kFontLibraryBytes, '\x5A')));
    prompter.picks = {path};
    // Block 2's acknowledgement comes late, so the operator's click lands while the download waits for it.
    sim.setLogSink([this](const QString& line) {
        if (line.contains(QStringLiteral("font library block 1")))
            sim.setFault(sim::Fault::Late, 300);
    });
    QString detailAtClick;
    QTimer operatorHand;
    operatorHand.setInterval(5);
    // The timer checks every 5 ms and acts only when the simulator has logged block 2 and a
    // progress window exists. It reads the detail label before clicking Cancel, and then stops, so
    // the click happens just once.
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        if (!sim.log().filter(QStringLiteral("font library block 2")).isEmpty() && form->progressWindow()) {
            detailAtClick = form->progressWindow()->findChild<QLabel*>(QStringLiteral("ProgressDetail"))->text();
            form->progressWindow()->findChild<QPushButton*>(QStringLiteral("ProgressCancel"))->click();
            operatorHand.stop();
        }
    });
    operatorHand.start();
    find<QPushButton>("Command18")->click();
    waitForLine();

    // Because the label is read before the click, it shows the block the download had reached when
    // it was cancelled; the message, the byte total and the device's block count must all agree on
    // 3.
    EXPECT_TRUE(detailAtClick.startsWith(QStringLiteral("第 3 块，共 51 块，约剩 "))) << detailAtClick.toStdString();
    ASSERT_FALSE(prompter.messages.isEmpty());
    const MessageRequest& told = prompter.messages.last();
    EXPECT_EQ(told.text, fontCancelledText(3));
    EXPECT_EQ(told.icon, MsgIcon::Exclamation);
    // Each block that arrives is counted as kFontBlockSize bytes plus 5, so three blocks and
    // nothing more have reached the simulator.
    ASSERT_TRUE(sim.waitForReceived(3 * (5 + kFontBlockSize), 2000));
    EXPECT_EQ(sim.received().size(), 3 * (5 + kFontBlockSize));
    EXPECT_EQ(sim.device(0).fontBlocksReceived, 3);
    EXPECT_TRUE(form->progressWindow() == nullptr || form->progressWindow()->isHidden());
}

} // namespace
