// The preview in the real window: it draws what the simulated device's monitor shows after the
// program really sent the same command over a pseudo-terminal, it never touches the port, its
// picture options reach the bytes the download sends, and they are kept per panel.
#include "ui/windows/PreviewWindow.h"
#include "imaging/DotMatrix.h"
#include "imaging/WorkCanvas.h"
#include "sim/SimPty.h"
#include "sim/SnapshotWriter.h"
#include "ui/panels/send/SendPanel.h"
#include "ui/shell/TopBar.h"
#include "ui/widgets/Controls.h"

#include "WindowFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>

namespace {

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

// A photograph stand-in: a grey ramp across, a darker disc and a light bar, 400 x 120.
QString writePhoto(const QString& path)
{
    QImage image(400, 120, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = x * 255 / (image.width() - 1);
            image.setPixel(x, y, qRgb(v, v, std::min(255, v + y / 4)));
        }
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(90, 90, 90));
    painter.drawEllipse(QPoint(300, 60), 40, 40);
    painter.setBrush(QColor(230, 230, 230));
    painter.drawRect(20, 80, 120, 20);
    painter.end();
    return image.save(path) ? path : QString();
}

class PreviewWindowTest : public WindowTest
{
protected:
    void startOnSimulator(WindowLayout layout = WindowLayout::Full)
    {
        write(QStringLiteral("BTL.TXT"), "7");
        ASSERT_TRUE(sim.start());
        ports.set(1, sim.slavePath());
        start(layout);
        Controls::choose(form->topBar()->portList(), 1);
        waitForLine();
    }

    PreviewWindow& preview()
    {
        PreviewWindow* window = form->previewWindow();
        EXPECT_NE(window, nullptr);
        window->showAndRaise();
        return *window;
    }

    // The simulated device's monitor snapshot of its state at nowMs on its clock, as the simulator's
    // --snapshot-dir writes it.
    QImage snapshot(const sim::DeviceState& state, qint64 nowMs)
    {
        const QString dir = home.filePath(QStringLiteral("snap%1").arg(++m_snapshots));
        sim::SnapshotWriter writer(dir);
        EXPECT_TRUE(writer.start());
        writer.finish(state, nowMs);
        return QImage(dir + QStringLiteral("/monitor-final.png")).convertToFormat(QImage::Format_RGB32);
    }

    // Runs the command's button, lets its line finish it and waits until the device has heard
    // everything.
    void click(const char* button)
    {
        find<QAbstractButton>(button)->click();
        waitForLine();
        ASSERT_TRUE(sim.waitUntilAllRead(5000));
    }

    sim::SimPty sim{{sim::DeviceConfig{}}};
    int m_snapshots = 0;
};

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            count += x.pixel(col, row) != y.pixel(col, row) ? 1 : 0;
    return count;
}

// The dithered picture: the preview shows it before the download, the device shows it after.
TEST_F(PreviewWindowTest, StaticPictureIsWhatTheMonitorShowsAfterTheDownload)
{
    startOnSimulator();
    const QString photo = writePhoto(home.filePath(QStringLiteral("photo.png")));
    ASSERT_FALSE(photo.isEmpty());
    PreviewWindow& window = preview();
    prompter.picks << photo;
    find<QAbstractButton>("PreviewPicture")->click();
    find<QComboBox>("PreviewDithering")->setCurrentIndex(1);
    find<QLineEdit>("Text22")->setText(QStringLiteral("120"));
    find<QComboBox>("Combo27")->setCurrentIndex(1);  // 最亮并描边
    find<QComboBox>("Combo13")->setCurrentIndex(14); // grey covering background
    window.updateNow();
    const QImage previewed = window.lastFrame();
    EXPECT_EQ(window.device().state().staticPicture.bytesPerRow, 400 / 8);
    EXPECT_TRUE(sim.received().isEmpty()) << "the preview sent something";

    prompter.picks << photo;
    click("Command30");
    ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("下载完成！")});
    const sim::DeviceState device = sim.device(0);
    EXPECT_EQ(device.staticPicture.x, 120);
    EXPECT_EQ(differingPixels(previewed, snapshot(device, device.staticStartMs)), 0);

    // The download sent the dithered dots, not the threshold's.
    WorkCanvas canvas;
    ASSERT_TRUE(canvas.setPicture(QImage(photo)));
    PictureOptions dithered;
    dithered.dithering = Dithering::FloydSteinberg;
    EXPECT_EQ(device.staticPicture.dots, ExtractDots(canvas, dithered, 400)->bytes);
    EXPECT_NE(device.staticPicture.dots, ExtractDots(canvas, DotThreshold())->bytes);
}

TEST_F(PreviewWindowTest, StaticTextIsWhatTheMonitorShowsAfterTheDownload)
{
    startOnSimulator();
    PreviewWindow& window = preview();
    Controls::setEditorText(find<QPlainTextEdit>("RichTextBox4"), QStringLiteral("今晚八点\r\n开始营业"));
    find<QLineEdit>("Text9")->setText(QStringLiteral("300"));
    find<QComboBox>("Combo27")->setCurrentIndex(0); // 最亮不描边
    window.updateNow();
    EXPECT_EQ(find<QComboBox>("PreviewCommand")->currentText(), QStringLiteral("下载字符"));
    const QImage previewed = window.lastFrame();

    click("Command31");
    ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("下载完成！")});
    const sim::DeviceState device = sim.device(0);
    EXPECT_EQ(device.staticPicture.y, 300);
    EXPECT_GT(device.staticPicture.dots.count(char(0)), 0);
    EXPECT_EQ(differingPixels(previewed, snapshot(device, device.staticStartMs)), 0);
}

// The caption scrolls as the scroll panel's parameters say: the same frame at the same moment of
// the scroll, a second and three seconds in.
TEST_F(PreviewWindowTest, ScrollingCaptionIsWhatTheMonitorShowsAfterTheSend)
{
    startOnSimulator();
    form->showPanel(CurrentPanel::ScrollParameters);
    find<QComboBox>("Combo7(5)")->setCurrentIndex(3);  // speed
    find<QComboBox>("Combo7(2)")->setCurrentIndex(12); // blue covering bar
    find<QLineEdit>("Text16")->setText(QStringLiteral("500"));
    click("Command45");
    form->showPanel(CurrentPanel::Send);
    Controls::choose(find<QComboBox>("Combo8"), 0);
    Controls::setEditorText(form->sendPanel()->editor(), QStringLiteral("欢迎光临 Welcome 123"));
    PreviewWindow& window = preview();
    window.updateNow();
    EXPECT_TRUE(window.animating());
    const QByteArray before = sim.received();

    click("Command25(0)");
    EXPECT_GT(sim.received().size(), before.size());
    const sim::DeviceState device = sim.device(0);
    EXPECT_EQ(device.scroll.speed, 3);
    for (qint64 at : {1000, 3000}) {
        const QImage previewed = window.device().frame(at);
        EXPECT_EQ(differingPixels(previewed, snapshot(device, device.scrollStartMs + at)), 0) << at << " ms";
    }
}

// No port, nothing sent, no message: the preview is a look, not a command.
TEST_F(PreviewWindowTest, WorksWithNoPortOpenAndNeverAsks)
{
    start(WindowLayout::Full);
    ASSERT_EQ(form->topBar()->portList()->currentIndex(), 0);
    PreviewWindow& window = preview();
    Controls::setEditorText(find<QPlainTextEdit>("RichTextBox4"), QStringLiteral("测试"));
    find<QLineEdit>("Text22")->setText(QString()); // a field the download would refuse
    window.updateNow();
    EXPECT_EQ(find<QLabel>("PreviewNote")->text(), QStringLiteral("“水平位移”必须为0-1024的十进制数"));
    find<QLineEdit>("Text22")->setText(QStringLiteral("8"));
    window.updateNow();
    EXPECT_TRUE(find<QLabel>("PreviewNote")->text().isEmpty());
    EXPECT_TRUE(window.statusText().startsWith(QStringLiteral("静止图片")))
        << window.statusText().toStdString();
    EXPECT_FALSE(form->link().isOpen());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join(QLatin1Char('|')).toStdString();
}

// A burst of edits makes one update, shortly after the last.
TEST_F(PreviewWindowTest, TypingMakesOneUpdateAfterTheBurst)
{
    start(WindowLayout::Full);
    PreviewWindow& window = preview();
    const int before = window.updates();
    auto* editor = find<QPlainTextEdit>("RichTextBox4");
    for (const char* piece : {"今", "晚", "八", "点"})
        editor->insertPlainText(QString::fromUtf8(piece));
    EXPECT_EQ(window.updates(), before);
    ASSERT_TRUE(runUntil([&] { return window.updates() > before; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.updates(), before + 1);
}

// The options follow the panel: the static panel's threshold is its own adjustment field; the send
// panel's picture options are its own; both come back at the next start.
TEST_F(PreviewWindowTest, OptionsAreKeptPerPanel)
{
    start(WindowLayout::Full);
    PreviewWindow& window = preview();
    find<QSlider>("PreviewThreshold")->setValue(-120);
    EXPECT_EQ(find<QLineEdit>("Text23")->text(), QStringLiteral("-120"));
    find<QComboBox>("PreviewDithering")->setCurrentIndex(2);
    find<QCheckBox>("PreviewScale")->setChecked(true);

    form->showPanel(CurrentPanel::Send);
    Controls::choose(find<QComboBox>("Combo8"), 7); // 静止—临时图片
    window.updateNow();
    EXPECT_EQ(find<QComboBox>("PreviewDithering")->currentIndex(), 0);
    EXPECT_EQ(find<QSlider>("PreviewThreshold")->value(), 0);
    find<QCheckBox>("PreviewInvert")->setChecked(true);

    form.reset(); // what was not kept yet is kept on the way out
    EXPECT_EQ(read(QStringLiteral("jz_pic_dots.txt")), QByteArray("-120,2,0,1"));
    EXPECT_EQ(read(QStringLiteral("ls_pic_dots.txt")), QByteArray("0,0,1,0"));

    start(WindowLayout::Full);
    EXPECT_EQ(find<QLineEdit>("Text23")->text(), QStringLiteral("-120"));
    PreviewWindow& again = preview();
    again.updateNow();
    EXPECT_EQ(find<QComboBox>("PreviewDithering")->currentIndex(), 2);
    EXPECT_TRUE(find<QCheckBox>("PreviewScale")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("PreviewInvert")->isChecked());
}

// With every option off, the download sends what it always sent: the plain threshold's dots.
TEST_F(PreviewWindowTest, DefaultOptionsSendThePlainDots)
{
    startOnSimulator();
    const QString photo = writePhoto(home.filePath(QStringLiteral("photo.png")));
    prompter.picks << photo;
    click("Command30");
    ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("下载完成！")});
    WorkCanvas canvas;
    ASSERT_TRUE(canvas.setPicture(QImage(photo)));
    EXPECT_EQ(sim.device(0).staticPicture.dots, ExtractDots(canvas, DotThreshold())->bytes);
    EXPECT_FALSE(QFile::exists(dirs.saveFile(QStringLiteral("jz_pic_dots.txt"))));
}

} // namespace
