// The send panel's preview bytes against what a click really writes: for every mode the preview
// draws from, SendAction runs over a pseudo-terminal to every device and the line carries exactly
// the preview's writes.
#include "send/SendPreview.h"
#include "send/SendAction.h"

#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "imaging/WorkCanvas.h"
#include "link/PortMap.h"
#include "link/SerialLink.h"

#include "PtyPair.h"
#include "RecordingPrompter.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reads the real time but returns from every pause at once, so waits requested through the Clock
// cost the test nothing.
class InstantClock final : public Clock
{
public:
    qint64 nowMs() const override { return m_real.nowMs(); }
    void pause(int) override {}

private:
    SystemClock m_real;
};

// editorText is UTF-8; rowText is the Latin-1 number of a stored item; dithering goes into the
// PictureOptions that both the preview and the action receive.
struct ModeCase
{
    const char* name;
    SendMode mode;
    const char* editorText;
    const char* rowText;
    Dithering dithering;
};

class SendPreviewTest : public ::testing::TestWithParam<ModeCase>
{
protected:
    // Members are built in declaration order, so home already exists for dirs, and ports, prompter
    // and clock exist before link. Port number 1 is mapped to the pseudo-terminal's slave side, so
    // the link writes to it.
    SendPreviewTest() : dirs(home.path()), link(ports, prompter, clock)
    {
        dirs.ensureSaveDir();
        ports.set(1, pty.slavePath());
        link.setPortNumber(1);
    }

    // A small grey picture with a ramp and a dark disc, as the dialog would load it.
    QImage picture() const
    {
        // Ramp across x: x * 255 / 95 runs from 0 at x = 0 to 255 at x = 95 in red and green, with
        // blue fixed at 200.
        QImage image(96, 40, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 255 / 95, x * 255 / 95, 200));
        // A disc of radius 15 centred at (48, 20) reaches from row 5 to row 35, inside the 40-row
        // image.
        QPainter painter(&image);
        painter.setBrush(QColor(60, 60, 60));
        painter.drawEllipse(QPoint(48, 20), 15, 15);
        return image;
    }

    // The declaration order is relied on by the constructor's initialiser list; reordering these
    // members would give dirs or link unbuilt arguments.
    PtyPair pty;
    QTemporaryDir home;
    ProgramDirs dirs;
    PortMap ports;
    RecordingPrompter prompter;
    InstantClock clock;
    WorkCanvas canvas;
    SerialLink link;
};

// The preview's writes are joined into one expected byte stream. The same inputs then go through a
// real SendAction, and the bytes read back from the terminal must equal that stream.
TEST_P(SendPreviewTest, PreviewWritesAreWhatTheClickWrites)
{
    const ModeCase c = GetParam();
    SendInputs in;
    in.mode = c.mode;
    in.editorText = QString::fromUtf8(c.editorText);
    in.rowText = QString::fromLatin1(c.rowText);
    // The vertical position 200 lies inside the accepted range; an empty one is refused for the
    // static large font (see the refusal table).
    in.secondsText.clear();
    in.verticalPositionText = QStringLiteral("200");
    in.background = 13;
    in.brightness = 2;
    in.horizontalOffset = 5;
    in.lineSpacing = 3;
    // Start-up scrolling is switched on only for the small-font scroll mode, the ScrollSmallAtBoot
    // row.
    in.bootScroll = c.mode == SendMode::ScrollSmallFont;
    in.dotSizeText = QStringLiteral("24");
    in.customStyle.family = QStringLiteral("WenQuanYi Zen Hei");
    // The custom-font lines are the editor text split at each CR LF.
    in.customLines = in.editorText.split(QStringLiteral("\r\n"));
    PictureOptions options;
    options.dithering = c.dithering;

    const QImage shown = picture();
    // The preview is built from the in-memory image; on refusal its message is printed.
    const CommandWrites preview = sendPreviewWrites(in, shown, options);
    ASSERT_TRUE(preview.ok()) << preview.refusal.toStdString();
    QByteArray expected;
    for (const QByteArray& write : preview.writes)
        expected += write;

    // The same image is saved and appended to the prompter's picks, so the picture modes send what
    // the preview saw.
    const QString path = home.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(shown.save(path));
    prompter.picks << path;
    SendAction action(link, prompter, clock, dirs, canvas);
    action.setPictureOptions(options);
    // The target callback always answers with a default AddressTarget. On failure, the texts the
    // prompter recorded are joined with '|' into the message.
    const SendResult result = action.run(in, [] { return std::optional<AddressTarget>(AddressTarget{}); });
    ASSERT_TRUE(result.sent) << prompter.texts().join(QLatin1Char('|')).toStdString();
    // Reads as many bytes as the preview produced, waiting up to 3000 ms, and compares them as
    // hex.
    EXPECT_EQ(pty.read(int(expected.size()), 3000).toHex(' ').toStdString(),
              expected.toHex(' ').toStdString());
}

// Stored-item modes take their number from rowText and leave the editor empty. The two
// temporary-picture rows differ only in dithering, so both picture paths are compared.
INSTANTIATE_TEST_SUITE_P(
    Modes, SendPreviewTest,
    ::testing::Values(
        ModeCase{"ScrollLarge", SendMode::ScrollLargeFont, "欢迎光临 Welcome", "", Dithering::None},
        ModeCase{"ScrollSmallAtBoot", SendMode::ScrollSmallFont, "今晚八点\r\n开始", "", Dithering::None},
        ModeCase{"StoredMessage", SendMode::ScrollLargeMessage, "", "2", Dithering::None},
        ModeCase{"Shortcut", SendMode::ScrollShortcut, "", "3", Dithering::None},
        ModeCase{"StoredPicture", SendMode::StaticStoredPicture, "", "4", Dithering::None},
        ModeCase{"CustomFont", SendMode::StaticCustomFont, "静止文字\r\nABC", "", Dithering::None},
        ModeCase{"TemporaryPicture", SendMode::StaticTemporaryPicture, "", "", Dithering::None},
        ModeCase{"TemporaryPictureDithered", SendMode::StaticTemporaryPicture, "", "", Dithering::Atkinson},
        ModeCase{"StaticLarge", SendMode::StaticLargeFont, "静止\r\n大号", "", Dithering::None},
        ModeCase{"StaticSmall", SendMode::StaticSmallFont, "小号字", "", Dithering::None}),
    [](const auto& info) { return std::string(info.param.name); });

// What the click would refuse, the preview names, and it writes nothing.
TEST(SendPreviewRefusals, SayWhatTheClickWouldSay)
{
    // Each row leaves one input empty or missing and names the refusal text expected for it.
    struct Case
    {
        SendMode mode;
        const char* editor;
        const char* row;
        const char* vertical;
        const char* refusal;
    };
    // The static large-font row has text but an empty vertical position; the temporary-picture row
    // gets a null QImage.
    for (const Case& c :
         {Case{SendMode::ScrollLargeFont, "", "", "150", "没有要发送的字幕内容，请先输入文字"},
          Case{SendMode::ScrollShortcut, "", "", "150", "先选择要发送的信息"},
          Case{SendMode::StaticLargeFont, "文字", "", "", "垂直位置必须为0-590的十进制数"},
          Case{SendMode::StaticSmallFont, "", "", "150", "没有要发送的文字，请先输入文字"},
          Case{SendMode::StaticTemporaryPicture, "", "", "150", "还没有选择图片"}}) {
        SendInputs in;
        in.mode = c.mode;
        in.editorText = QString::fromUtf8(c.editor);
        in.rowText = QString::fromLatin1(c.row);
        in.verticalPositionText = QString::fromLatin1(c.vertical);
        const CommandWrites writes = sendPreviewWrites(in, QImage(), PictureOptions{});
        // The mode is printed as an int to identify the failing row.
        EXPECT_FALSE(writes.ok()) << int(c.mode);
        EXPECT_EQ(writes.refusal, QString::fromUtf8(c.refusal));
    }
}

} // namespace
