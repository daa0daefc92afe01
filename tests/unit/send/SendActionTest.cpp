// The send action over a real pseudo-terminal, for what the window cannot reach yet: queued
// addresses travelling with each command.
#include "send/SendAction.h"
#include "PictureFiles.h"

#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "imaging/WorkCanvas.h"
#include "link/PortMap.h"
#include "link/SerialLink.h"

#include "FakePort.h"
#include "ManualClock.h"
#include "PtyPair.h"
#include "RecordingPrompter.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts the protocol's pauses instead of sleeping through them.
class CountingClock final : public Clock
{
public:
    // Time is still real; only the pauses are skipped.
    qint64 nowMs() const override { return m_real.nowMs(); }
    // Each pause adds its milliseconds to paused instead of sleeping.
    void pause(int ms) override { paused += ms; }
    int paused = 0;

private:
    SystemClock m_real;
};

class SendActionOverPty : public ::testing::Test
{
protected:
    // Port number 1 is mapped to the pseudo-terminal's slave, so every send opens it and the test
    // reads what arrived from the other side.
    SendActionOverPty() : dirs(home.path()), link(ports, prompter, clock)
    {
        ports.set(1, pty.slavePath());
        link.setPortNumber(1);
    }

    // Each send builds a new SendAction; the lambda stands for the address choice, and returning
    // nullopt refuses it.
    SendResult send(const SendInputs& in, std::optional<AddressTarget> to)
    {
        SendAction action(link, prompter, clock, dirs, canvas);
        return action.run(in, [&] { return to; });
    }
    // Reads up to the given byte count within 1000 ms and returns them as spaced upper-case hex;
    // an empty string means nothing arrived.
    std::string line(int bytes) { return pty.read(bytes, 1000).toHex(' ').toUpper().toStdString(); }

    PtyPair pty;
    QTemporaryDir home;
    ProgramDirs dirs;
    PortMap ports;
    RecordingPrompter prompter;
    CountingClock clock;
    WorkCanvas canvas;
    // Declared last, so the port map, prompter and clock it takes are already built.
    SerialLink link;
};

// An address queue whose bytes the tests expect to see carried in the frames.
const AddressTarget kQueue{0xFF, 3, QByteArray::fromHex("030AC8")};

TEST_F(SendActionOverPty, ScrollTextCarriesTheQueueAndTheAutoCloseToo)
{
    SendInputs in;
    in.editorText = "A";
    in.secondsText = "30";
    const SendResult result = send(in, kQueue);
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.countdownSeconds, 30);
    EXPECT_EQ(line(12 + 11), "5A 5B FF 22 03 00 03 0A C8 00 00 02 A3 C1 5A 5B FF 24 03 00 1E 01 03 0A C8");
    // Only the automatic close waits, so the total is that one 20 ms pause.
    EXPECT_EQ(clock.paused, 20); // the automatic close waits 20 ms
    // The link is closed again after the send.
    EXPECT_FALSE(link.isOpen());
}

TEST_F(SendActionOverPty, MessageRefreshSendsTheQueueAsASecondWrite)
{
    SendInputs in;
    in.mode = SendMode::ScrollLargeMessage;
    in.rowText = "1";
    EXPECT_TRUE(send(in, kQueue).sent);
    // All 11 bytes, the command and then the queue, arrive in one read even though they go out as
    // two writes.
    EXPECT_EQ(line(11), "5A 5B FF 83 00 00 00 03 03 0A C8");
}

TEST_F(SendActionOverPty, RefusedAddressWritesNothing)
{
    SendInputs in;
    in.editorText = "A";
    const SendResult result = send(in, std::nullopt);
    EXPECT_FALSE(result.sent);
    EXPECT_FALSE(result.lastText);
    // Asking for one byte and getting none proves nothing was written.
    EXPECT_EQ(line(1), "");
}

TEST_F(SendActionOverPty, NegativeSecondsAreRefusedBeforeAnything)
{
    SendInputs in;
    in.editorText = "A";
    in.secondsText = "-5";
    // The seconds check comes first: the address is acceptable, but the send still stops with one
    // message and no bytes.
    EXPECT_FALSE(send(in, AddressTarget{}).sent);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, QString::fromUtf8("定时时间必须为0-60000的十进制数"));
    EXPECT_EQ(line(1), "");
}

TEST_F(SendActionOverPty, StaticTextInAQueueWithItsPlacement)
{
    SendInputs in;
    in.mode = SendMode::StaticSmallFont;
    in.editorText = "A";
    in.lineSpacing = 2;
    in.horizontalOffset = 62;
    in.verticalPositionText = "590";
    in.background = 0;
    in.brightness = 3;
    const SendResult result = send(in, kQueue);
    EXPECT_TRUE(result.sent);
    ASSERT_TRUE(result.lastText);
    EXPECT_EQ(*result.lastText, "A");
    // A 15-byte header, the queue included, followed by the 2 bytes of the one character.
    EXPECT_EQ(line(15 + 2), "5A 5B FF 23 03 01 02 3E 02 4E 60 02 03 0A C8 A3 C1");
}

// An empty vertical position is refused like one outside the range, with its own message and
// nothing written.
TEST_F(SendActionOverPty, StaticPositionOutsideTheScreenIsRefused)
{
    SendInputs in;
    in.mode = SendMode::StaticLargeFont;
    in.editorText = "A";
    in.verticalPositionText = "";
    EXPECT_FALSE(send(in, AddressTarget{}).sent);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, QString::fromUtf8("垂直位置必须为0-590的十进制数"));
    EXPECT_EQ(line(1), "");
}

// Text in a desktop font is drawn into dots; the 14-byte header gives the row width and height
// needed to know how many dot bytes follow.
TEST_F(SendActionOverPty, CustomFontTextIsRenderedAndSentAsDots)
{
    SendInputs in;
    in.mode = SendMode::StaticCustomFont;
    in.editorText = QString::fromUtf8("台标");
    in.customLines = {QString::fromUtf8("台标")};
    in.customStyle.family = QStringLiteral("WenQuanYi Zen Hei");
    in.dotSizeText = "32";
    in.lineSpacing = 0;
    const SendResult result = send(in, AddressTarget{});
    ASSERT_TRUE(result.sent) << prompter.texts().join('|').toStdString();
    QByteArray stream = pty.read(14, 1000);
    ASSERT_GE(stream.size(), 14);
    const QByteArray frame = stream.left(14);
    const int bytesPerRow = quint8(frame[4]);
    // Height is stored big-endian in bytes 5 and 6.
    const int height = (quint8(frame[5]) << 8) | quint8(frame[6]);
    EXPECT_EQ(frame.left(4).toHex(' ').toUpper(), "5A 5B FF 88");
    EXPECT_EQ(height, 32); // one line of 32-dot characters, no spacing
    EXPECT_EQ(bytesPerRow % 2, 0);
    // The remaining dot bytes are read with a longer wait, since the block can be large.
    stream += pty.read(14 + bytesPerRow * height - int(stream.size()), 2000);
    const QByteArray dots = stream.mid(14);
    EXPECT_EQ(dots.size(), bytesPerRow * height);
    // Not every dot byte is zero, so the drawn text reached the device.
    EXPECT_NE(dots.count(char(0)), dots.size()); // ink reached the device
    // The send pauses 2 ms and then 500 ms, and both are counted.
    EXPECT_EQ(clock.paused, 2 + 500);
    // A successful custom-font send keeps its two files in the save folder.
    EXPECT_TRUE(QFile::exists(dirs.saveFile("Fs_User_JzChar.TXT")));
    EXPECT_TRUE(QFile::exists(dirs.saveFile("user_char_cs.txt")));
}

// Text in a built-in font with characters the devices' code page lacks: the operator is asked first;
// No sends and keeps nothing, Yes sends the full-width question marks the device will show. Text in a
// desktop font is drawn as dots and shows every character, so it is not asked about.
TEST_F(SendActionOverPty, CharactersTheDevicesLackAreAskedAbout)
{
    // Each case gives the mode, the text, the expected question (or none), the operator's answer
    // and the expected bytes in hex.
    const struct
    {
        const char* name;
        SendMode mode;
        const char* text;
        const char* question;  // "" when none comes
        MsgAnswer answer;
        const char* written;   // hex, "" for nothing
    } cases[] = {
        {"scroll, no", SendMode::ScrollSmallFont, "欢迎😀光临€😀", "以下字符设备无法显示：😀 €，仍然发送吗？",
         MsgAnswer::No, ""},
        {"scroll, yes", SendMode::ScrollLargeFont, "欢迎😀光临€", "以下字符设备无法显示：😀 €，仍然发送吗？",
         MsgAnswer::Yes, "5A 5B FF 22 00 00 00 00 0C BB B6 D3 AD A3 BF B9 E2 C1 D9 A3 BF"},
        {"static, yes", SendMode::StaticLargeFont, "€😀中", "以下字符设备无法显示：€ 😀，仍然发送吗？", MsgAnswer::Yes,
         "5A 5B FF 23 00 00 05 03 00 96 30 06 A3 BF A3 BF D6 D0"},
        {"static, no", SendMode::StaticSmallFont, "😀", "以下字符设备无法显示：😀，仍然发送吗？", MsgAnswer::No, ""},
        {"a typed full-width question mark shows", SendMode::ScrollLargeFont, "？", "", MsgAnswer::No,
         "5A 5B FF 22 00 00 00 00 02 A3 BF"},
    };
    // The prompter is cleared and given its one answer before each case, so only that case's
    // question is counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.messages.clear();
        prompter.answers = {c.answer};
        SendInputs in;
        in.mode = c.mode;
        in.editorText = QString::fromUtf8(c.text);
        const std::string written = c.written;
        const SendResult result = send(in, AddressTarget{});
        // Something was sent exactly when bytes are expected, and only then is the text kept as
        // last sent.
        EXPECT_EQ(result.sent, !written.empty());
        EXPECT_EQ(result.lastText.has_value(), !written.empty()); // a text not sent is not kept as sent
        if (*c.question) {
            ASSERT_EQ(prompter.messages.size(), 1);
            EXPECT_EQ(prompter.messages[0].text, QString::fromUtf8(c.question));
            EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::YesNo);
            // Enter on the box keeps the garbled text off the air.
            EXPECT_EQ(prompter.messages[0].defaultAnswer, MsgAnswer::No);
        } else {
            EXPECT_TRUE(prompter.messages.isEmpty());
        }
        // A hex string of n bytes has 3n - 1 characters, so (size + 1) / 3 recovers n: "5A 5B"
        // gives (5 + 1) / 3 = 2; with nothing expected, one byte is asked for and none must come.
        EXPECT_EQ(line(written.empty() ? 1 : int(written.size() + 1) / 3), written);
    }

    // Custom-font text is drawn as dots: every character shows, nothing to ask.
    prompter.messages.clear();
    prompter.answers.clear();
    SendInputs custom;
    custom.mode = SendMode::StaticCustomFont;
    custom.editorText = QString::fromUtf8("欢迎😀");
    custom.customLines = {custom.editorText};
    custom.customStyle.family = QStringLiteral("WenQuanYi Zen Hei");
    // No answers are queued here, so any question would show up in prompter.messages.
    EXPECT_TRUE(send(custom, AddressTarget{}).sent) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// The send action on a port that fails or stalls, on a test clock: the send ends with one message,
// and nothing is remembered as sent (no memo, no parameter file, no countdown).
class SendActionOnFaultyPort : public ::testing::Test
{
protected:
    // The fake line takes the clock and must be built after it; dirs is built from home, which
    // comes earlier.
    SendActionOnFaultyPort() : line(clock), dirs(home.path()), link(ports, prompter, clock)
    {
        dirs.ensureSaveDir();
        // Every port the link opens is a FakePort over the same shared line, so faults set on line
        // reach the next send.
        link.setPortFactory([this](const QString&) { return std::make_unique<FakePort>(line); });
        link.setPortNumber(1);
    }
    SendResult send(const SendInputs& in)
    {
        SendAction action(link, prompter, clock, dirs, canvas);
        // The long-transfer handler records true when a long transfer starts and false when it
        // ends.
        action.setLongTransferHandler([this](bool started) { progress.push_back(started); });
        // The address choice always accepts the default target, so only the port can make a send
        // fail.
        return action.run(in, [] { return std::optional<AddressTarget>(AddressTarget{}); });
    }
    // The picture is written into home, outside the save folder, so savedFiles lists only what the
    // send kept.
    QString picture(int width, int height) { return writeBlackPicture(home.filePath("picture.bmp"), width, height); }
    QStringList savedFiles() const { return QDir(dirs.saveDir()).entryList(QDir::Files); }

    ManualClock clock;
    FakePort::Line line;
    QTemporaryDir home;
    ProgramDirs dirs;
    PortMap ports;
    RecordingPrompter prompter;
    WorkCanvas canvas;
    SerialLink link;
    std::vector<bool> progress;
};

// One fault case; its name also names the generated test.
struct SendFault
{
    const char* name;
    SendMode mode;
    qint64 failAfterBytes; // -1: the far end stalls instead
    const char* message;
};

class SendFaults : public SendActionOnFaultyPort, public ::testing::WithParamInterface<SendFault>
{
};

// Every fault case ends with exactly one message, nothing saved, no countdown, and the link
// closed.
TEST_P(SendFaults, EndTheSendWithOneMessageAndRecordNothing)
{
    const SendFault& f = GetParam();
    link.setSettings("9600,N,8,1");
    line.failAfterBytes = f.failAfterBytes;
    // A negative byte count selects a stall instead of a failure after a number of bytes.
    line.stalled = f.failAfterBytes < 0;
    SendInputs in;
    in.mode = f.mode;
    in.editorText = QString::fromUtf8("台标");
    in.secondsText = "30";
    in.customLines = {in.editorText};
    in.customStyle.family = QStringLiteral("WenQuanYi Zen Hei");
    in.dotSizeText = "32";
    // The temporary picture mode takes the next pick from the prompter as its picture.
    if (f.mode == SendMode::StaticTemporaryPicture)
        prompter.picks << picture(768, 173);

    const SendResult result = send(in);
    EXPECT_FALSE(result.sent);
    EXPECT_FALSE(result.lastText);
    EXPECT_EQ(result.countdownSeconds, 0);
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(f.message)});
    EXPECT_EQ(savedFiles(), QStringList());
    EXPECT_FALSE(link.isOpen());
    // Nothing after the failure: the automatic close never went out.
    if (f.failAfterBytes >= 0) {
        // The line stopped taking bytes at the failure point, so nothing was written after it.
        EXPECT_EQ(line.written.size(), f.failAfterBytes);
    }
}

const char* const kUnplugged = "该串口不存在！\r\n找不到设备 /dev/ttyUSB0，请检查它是否已插好。";
const char* const kStalled =
    "串口 /dev/ttyUSB0 的数据发送停滞：线路另一端长时间没有接收数据，发送已中止。\r\n请检查连接线和串口设备。";

// Byte counts are placed inside each frame: partway through the scroll header, just past the whole
// text and into the automatic close, and partway through the dot data.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendFaults,
    ::testing::Values(SendFault{"ScrollTextCutInItsHeader", SendMode::ScrollLargeFont, 7, kUnplugged},
                      // The text went out whole; the automatic close after it did not.
                      SendFault{"ScrollTextsAutomaticClose", SendMode::ScrollLargeFont, 6 + 3 + 4, kUnplugged},
                      SendFault{"CustomFontDotsCutShort", SendMode::StaticCustomFont, 14 + 100, kUnplugged},
                      SendFault{"PictureDotsCutShort", SendMode::StaticTemporaryPicture, 14 + 5000, kUnplugged},
                      SendFault{"PictureToAStalledLine", SendMode::StaticTemporaryPicture, -1, kStalled},
                      SendFault{"StaticTextToAStalledLine", SendMode::StaticLargeFont, -1, kStalled}),
    [](const auto& info) { return std::string(info.param.name); });

// Transfers expected to take over a second report start and end to the handler; shorter ones
// report nothing.
TEST_F(SendActionOnFaultyPort, TransfersOverASecondShowTheirProgress)
{
    const struct
    {
        const char* name;
        const char* settings;
        SendMode mode;
        QString text;
        std::vector<bool> progress;
    } cases[] = {
        // 768 x 173 dots: 16,608 bytes, 17 s at 9600 baud, 1.4 s at 115200.
        {"PictureAt9600", "9600,N,8,1", SendMode::StaticTemporaryPicture, {}, {true, false}},
        {"PictureAt115200", "115200,N,8,1", SendMode::StaticTemporaryPicture, {}, {true, false}},
        // 2000 characters: 4,009 bytes, 4.2 s at 9600 baud, 0.35 s at 115200.
        {"LongTextAt9600", "9600,N,8,1", SendMode::ScrollLargeFont, QString(2000, QChar(0x4E2D)), {true, false}},
        {"LongTextAt115200", "115200,N,8,1", SendMode::ScrollLargeFont, QString(2000, QChar(0x4E2D)), {}},
        {"ShortTextAt1200", "1200,N,8,1", SendMode::ScrollLargeFont, "A", {}},
    };
    // The same link, fake line and prompter serve every case; only the settings and inputs change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress.clear();
        link.setSettings(QString::fromLatin1(c.settings));
        SendInputs in;
        in.mode = c.mode;
        in.editorText = c.text;
        if (c.mode == SendMode::StaticTemporaryPicture)
            prompter.picks << picture(768, 173);
        EXPECT_TRUE(send(in).sent) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(progress, c.progress);
    }
    // A failed transfer takes its progress down too.
    progress.clear();
    link.setSettings("9600,N,8,1");
    // line.written keeps every byte of the earlier cases, so the limit is set 20 bytes past what
    // is already there.
    line.failAfterBytes = line.written.size() + 20;
    prompter.picks << picture(768, 173);
    SendInputs in;
    in.mode = SendMode::StaticTemporaryPicture;
    EXPECT_FALSE(send(in).sent);
    // The failed transfer still reports its end after its start.
    EXPECT_EQ(progress, (std::vector<bool>{true, false}));
}

} // namespace
