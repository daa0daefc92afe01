// The main window under faults: a port that fails or stalls, special and oversized settings files,
// saves that cannot reach the disk, a megabyte pasted into the send editor.
#include "common/ProgramDirs.h"
#include "LineWait.h"
#include "PictureFiles.h"
#include "link/PortMap.h"
#include "ui/panels/send/SendPanel.h"
#include "engine/CommandProgress.h"
#include "ui/shell/Form1.h"
#include "ui/widgets/Controls.h"
#include "ui/windows/Form2.h"

#include "FakePort.h"
#include "FileBytes.h"
#include "ManualClock.h"
#include "RecordingPrompter.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace {

// The main window on a port of the test's own and a test clock.
class WindowFaults : public ::testing::Test
{
protected:
    WindowFaults() : line(clock), dirs(home.path()) { dirs.ensureSaveDir(); }

    Form1& start()
    {
        form = std::make_unique<Form1>(Form1Services{prompter, clock, ports, dirs});
        form->link().setPortFactory([this](const QString&) { return std::make_unique<FakePort>(line); });
        QObject::connect(form.get(), &Form1::saveFailed, [this](const QString& path, const QString&) {
            failedSaves.append(QFileInfo(path).fileName());
        });
        form->load();
        return *form;
    }
    template <typename T> T* find(const char* name) const { return form->findChild<T*>(QLatin1String(name)); }
    void choosePort()
    {
        Controls::choose(find<QComboBox>("Combo1"), 1);
        waitForLinesIdle(form->lines());
    }
    void click(const char* name)
    {
        find<QPushButton>(name)->click();
        waitForLinesIdle(form->lines());
    }
    QPlainTextEdit* editor() const { return find<QPlainTextEdit>("RichTextBox1(0)"); }
    QString save(const char* name) const { return dirs.saveFile(QLatin1String(name)); }
    QString picture(int width, int height) { return writeBlackPicture(home.filePath("picture.bmp"), width, height); }
    void key(QWidget* target, int key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
    }

    ManualClock clock;
    FakePort::Line line;
    QTemporaryDir home;
    ProgramDirs dirs;
    PortMap ports;
    RecordingPrompter prompter;
    std::unique_ptr<Form1> form;
    QStringList failedSaves;
};

TEST_F(WindowFaults, PictureThatTakesSecondsShowsItsProgressWhileItGoesOut)
{
    start();
    choosePort();
    form->link().setSettings("9600,N,8,1"); // 768 x 173 dots: 17 s on the line
    Controls::choose(find<QComboBox>("Combo8"), int(SendMode::StaticTemporaryPicture));
    prompter.picks << picture(768, 173);
    // What the window showed while the dots went out, as the line reported their progress.
    bool shownWhileDotsWent = false;
    QObject::connect(&form->lines(), &Lines::progressChanged, [&](quint64, const CommandProgress& p) {
        Form2* progress = form->progressWindow();
        if (p.shown && p.total == 768 / 8 * 173)
            shownWhileDotsWent = progress && progress->isVisible() &&
                                 progress->welcome()->text() == QString::fromUtf8("正在发送请稍等...");
    });
    click("Command25(0)");
    EXPECT_TRUE(shownWhileDotsWent);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(!form->progressWindow() || !form->progressWindow()->isVisible());
    EXPECT_TRUE(QFileInfo::exists(save("ls_pic_cs.txt")));
}

TEST_F(WindowFaults, UnpluggedAdapterEndsTheSendWithOneMessageAndNothingRecorded)
{
    start();
    choosePort();
    line.failAfterBytes = 7;
    Controls::setEditorText(editor(), "AB");
    find<QLineEdit>("Text18")->setText("30");
    click("Command25(0)");
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8("该串口不存在！\r\n找不到设备 /dev/ttyUSB0，请检查它是否已插好。")});
    EXPECT_EQ(readFileBytes(save("Fszk_Gdd.TXT")), "<missing>");
    // No countdown: the seconds stay as typed and the field keeps its colour.
    clock.advance(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QLineEdit>("Text18")->text(), "30");
    EXPECT_EQ(find<QLineEdit>("Text18")->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    // The port list fell back to "关闭", as for any missing port.
    EXPECT_EQ(find<QComboBox>("Combo1")->currentIndex(), 0);
}

TEST_F(WindowFaults, SendEditorTakesNoMoreThanTheDevicesCanUse)
{
    start();
    Controls::choose(find<QComboBox>("Combo8"), int(SendMode::StaticCustomFont));
    QPlainTextEdit* e = editor();

    // Set by the program (script mode's set): cut at the cap at once.
    Controls::setEditorText(e, QString(1024 * 1024, QLatin1Char('x')));
    EXPECT_EQ(e->toPlainText().size(), 2100);

    // Typed: refused once full, taken again after a deletion.
    e->setFocus();
    e->moveCursor(QTextCursor::End);
    key(e, Qt::Key_A, "a");
    EXPECT_EQ(e->toPlainText().size(), 2100);
    key(e, Qt::Key_Backspace, QString());
    key(e, Qt::Key_A, "a");
    EXPECT_EQ(e->toPlainText().size(), 2100);
    EXPECT_TRUE(e->toPlainText().endsWith("xa"));

    // Pasted: what fits goes in, CR LF counting as one break.
    Controls::setEditorText(e, QString(2090, QLatin1Char('y')));
    e->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("12345\r\n67890") + QString(1024 * 1024, QLatin1Char('z')));
    e->paste();
    EXPECT_EQ(e->toPlainText().size(), 2100);
    EXPECT_TRUE(e->toPlainText().endsWith("yy12345\n6789"));
    // Over a selection, the selection's room counts.
    e->selectAll();
    e->paste();
    EXPECT_EQ(e->toPlainText(), (QStringLiteral("12345\n67890") + QString(2100 - 11, QLatin1Char('z'))));
}

// Files that are no settings files where settings files should be: start-up takes its defaults,
// nothing hangs, and the one file it must write is told when it cannot be.
TEST_F(WindowFaults, SpecialSettingsFilesNeitherHangNorBreakStartUp)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(save("COM.TXT")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", save("end_fs_mode.txt")));
    ASSERT_TRUE(QDir().mkpath(save("BTL.TXT")));
    ASSERT_TRUE(writeFileBytes(save("Fszk_Gdd.TXT"), QByteArray(1024 * 1024, 'A')));
    ASSERT_TRUE(writeFileBytes(save("COM.TXT.x1Y2z3"), "litter of a killed save"));
    start();
    EXPECT_EQ(find<QComboBox>("Combo1")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("Combo2")->currentIndex(), 7);
    EXPECT_EQ(form->currentPanel(), CurrentPanel::StaticContent);
    EXPECT_EQ(Controls::editorText(editor()), QString::fromUtf8("视频彩色字幕机信息发布程序。"));
    EXPECT_FALSE(QFileInfo::exists(save("COM.TXT.x1Y2z3")));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text,
              QString::fromUtf8("无法保存文件 %1：同名的文件夹占据了这个文件的位置。\r\n本次运行中对它的修改不会保留。")
                  .arg(save("BTL.TXT")));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompter.messages[0].title, QString::fromUtf8("保存失败"));
}

TEST_F(WindowFaults, EveryUnsavableFileIsToldOnceARun)
{
    QDir(dirs.saveDir()).removeRecursively();
    ASSERT_TRUE(writeFileBytes(dirs.saveDir(), "a file where the folder should be"));
    start();
    for (int i = 0; i < 3; ++i)
        Controls::choose(find<QComboBox>("Combo1"), 0); // "关闭" saves COM.TXT each time
    const QString reason = QString::fromUtf8("无法创建文件夹 %1").arg(dirs.saveDir());
    EXPECT_EQ(prompter.texts(),
              (QStringList{QString::fromUtf8("无法保存文件 %1：%2。\r\n本次运行中对它的修改不会保留。").arg(save("BTL.TXT"), reason),
                           QString::fromUtf8("无法保存文件 %1：%2。\r\n本次运行中对它的修改不会保留。").arg(save("COM.TXT"), reason)}));
    EXPECT_EQ(failedSaves, (QStringList{"BTL.TXT", "COM.TXT"}));
}

} // namespace
