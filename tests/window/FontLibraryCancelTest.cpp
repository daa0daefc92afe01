// The font library download's progress window: the operator stops it between blocks.
#include "content/FontLibrary.h"
#include "engine/CommandProgress.h"
#include "sim/SimPty.h"
#include "ui/shell/TopBar.h"
#include "ui/windows/Form2.h"

#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class FontLibraryCancel : public WindowTest
{
protected:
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

    EXPECT_TRUE(detailAtClick.startsWith(QStringLiteral("第 3 块，共 51 块，约剩 "))) << detailAtClick.toStdString();
    ASSERT_FALSE(prompter.messages.isEmpty());
    const MessageRequest& told = prompter.messages.last();
    EXPECT_EQ(told.text, fontCancelledText(3));
    EXPECT_EQ(told.icon, MsgIcon::Exclamation);
    ASSERT_TRUE(sim.waitForReceived(3 * (5 + kFontBlockSize), 2000));
    EXPECT_EQ(sim.received().size(), 3 * (5 + kFontBlockSize));
    EXPECT_EQ(sim.device(0).fontBlocksReceived, 3);
    EXPECT_TRUE(form->progressWindow() == nullptr || form->progressWindow()->isHidden());
}

// The chosen file is named in the download's own window, never in the send editor: the editor's
// text is a caption and its memo what the next refresh sends to every device.
TEST_F(FontLibraryCancel, FileIsNamedInTheDownloadsWindowAndTheEditorKeepsItsCaption)
{
    int downloads = 0;
    for (int mode : {0, 2}) { // a text mode, and a list mode whose list must stay
        SCOPED_TRACE(mode);
        Controls::choose(find<QComboBox>("Combo8"), mode);
        if (mode == 0)
            Controls::setEditorText(find<QPlainTextEdit>("RichTextBox1(0)"), QStringLiteral("今晚八点演出"));
        const QString editorBefore = editorText("RichTextBox1(0)");
        const QByteArray memoBefore = read("Fszk_Gdd.TXT");
        const QString path = home.filePath(QStringLiteral("font.bin"));
        ASSERT_TRUE(writeFileBytes(path, QByteArray(kFontLibraryBytes + 1000, '\x5A')));

        QString toldBeforeTheDialog;
        prompter.onFile = [&](const FileRequest&) {
            if (form->progressWindow() && form->progressWindow()->isVisible())
                toldBeforeTheDialog =
                    form->progressWindow()->findChild<QLabel*>(QStringLiteral("ProgressSubject"))->text();
        };
        // What the download's window names while block 1 goes out.
        QString fileLine;
        QObject::connect(&form->lines(), &Lines::progressChanged, [&](quint64, const CommandProgress& p) {
            if (p.done == 1 && form->progressWindow())
                fileLine = form->progressWindow()->findChild<QLabel*>(QStringLiteral("ProgressSubject"))->text();
        });
        prompter.picks = {path};
        find<QPushButton>("Command18")->click();
        waitForLine();

        EXPECT_TRUE(toldBeforeTheDialog.contains(QStringLiteral("208,896 字节分 51 块"))) << toldBeforeTheDialog.toStdString();
        // The dialog that covers the window says it in its title.
        EXPECT_TRUE(prompter.dialogs.last().caption.contains(QStringLiteral("分 51 块发给线路上的所有设备")));
        EXPECT_EQ(fileLine, QStringLiteral("字库文件：font.bin，209,896 字节，发送前 208,896 字节，共 51 块"));
        EXPECT_EQ(editorText("RichTextBox1(0)"), editorBefore);
        EXPECT_FALSE(editorText("RichTextBox1(0)").contains(QStringLiteral("font.bin")));
        EXPECT_EQ(read("Fszk_Gdd.TXT"), memoBefore);
        EXPECT_EQ(prompter.messages.last().text, QStringLiteral("下载完成"));
        ASSERT_TRUE(sim.waitForReceived(++downloads * 51 * (5 + kFontBlockSize), 5000));
    }
}

} // namespace
