// The font library download through script mode against the simulated device: 51 blocks behind
// their headers, a block left unanswered, and files too short to be a library.
#include "SimScriptFixture.h"

namespace {

// Bytes of library carried by each frame.
constexpr int kBlock = 4096;
// 51 blocks of 4,096 make the 208,896 bytes named in the caption and in the error boxes.
constexpr int kLibrary = 51 * kBlock;
// A 5-byte header before each block, so each frame is 4,101 bytes.
constexpr int kFrame = 5 + kBlock;

class FontLibraryScript : public SimScriptTest
{
protected:
    // Writes the bytes under the home and returns the path, for a pick line to use.
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = home.path() + QLatin1Char('/') + QLatin1String(name);
        writeFileBytes(path, bytes);
        return path;
    }
    // (i * 7) & 0xFF repeats every 256 bytes, and 4,096 is a multiple of 256. Adding i / kBlock
    // makes each block differ from its neighbours, so a block sent out of place fails the compare.
    static QByteArray pattern(int size)
    {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + i / kBlock) & 0xFF);
        return bytes;
    }
};

TEST_F(FontLibraryScript, LongerFileSendsItsFirst208896BytesInFiftyOneBlocks)
{
    // The file is 1,000 bytes longer than the library (209,896), to show that only the first
    // 208,896 are sent.
    const QByteArray content = pattern(kLibrary + 1000);
    const QString path = file("font.bin", content);
    const ScriptRun r =
        run(QStringLiteral("pick %1\nclick Command18\nshow RichTextBox1(0)\nshow Form2.ProgressSubject\n").arg(path));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // The one file dialog, with its *.bin filter.
    EXPECT_EQ(r.linesStarting("dialog").size(), 1);
    EXPECT_TRUE(r.linesStarting("dialog")[0].startsWith(QStringLiteral(R"x(dialog filter="All files (*.bin)" dir=")x")))
        << r.transcript.toStdString();
    EXPECT_EQ(r.linesStarting("msgbox"), QStringList{QStringLiteral(R"(msgbox icon=critical title="ok" text="下载完成" answer=OK)")});
    // The file is named in the download's window; the send editor keeps the caption it held.
    ASSERT_EQ(r.linesStarting("show RichTextBox1(0)").size(), 1);
    EXPECT_TRUE(r.linesStarting("show RichTextBox1(0)")[0].startsWith(
        QStringLiteral(R"(show RichTextBox1(0) text="视频彩色字幕机信息发布程序。" )")))
        << r.transcript.toStdString();
    EXPECT_TRUE(r.transcript.contains(
        QStringLiteral(R"(caption="字库文件：font.bin，209,896 字节，发送前 208,896 字节，共 51 块")")))
        << r.transcript.toStdString();

    // Waits for all 51 frames, 209,151 bytes.
    const QByteArray bytes = received(51 * kFrame);
    ASSERT_EQ(bytes.size(), 51 * kFrame);
    for (int block = 0; block < 51; ++block) {
        // Four fixed header bytes, then the block number as the fifth.
        EXPECT_EQ(bytes.mid(block * kFrame, 5), QByteArray::fromHex("5A5BFF91") + char(block)) << block;
        EXPECT_EQ(bytes.mid(block * kFrame + 5, kBlock), content.mid(block * kBlock, kBlock)) << block;
    }
    // The last block carries number 50, which is 0x32.
    EXPECT_EQ(hex(bytes.mid(50 * kFrame, 5)), "5A 5B FF 91 32");
    const sim::DeviceState device = sim.device(0);
    EXPECT_EQ(device.fontBlocksReceived, 51);
    // The device holds exactly the first kLibrary bytes; the extra 1,000 never went out.
    EXPECT_EQ(device.fontLibrary, content.left(kLibrary));
}

TEST_F(FontLibraryScript, BlockOneUnansweredStopsWithItsNumber)
{
    // The device acknowledges block 0 and then falls silent.
    sim.setLogSink([this](const QString& line) {
        if (line.contains(QStringLiteral("font library block 0")))
            sim.setFault(sim::Fault::Silent);
    });
    const ScriptRun r = run(QStringLiteral("pick %1\nclick Command18\n").arg(file("font.bin", pattern(kLibrary))));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // The box names the block that went unanswered.
    EXPECT_EQ(r.linesStarting("msgbox"), QStringList{QStringLiteral(R"(msgbox icon=critical title="错误" text="返回错误2  1" answer=OK)")});
    // Block 0 was answered, block 1 was sent and not answered, and no block after it was sent.
    EXPECT_EQ(received(2 * kFrame).size(), 2 * kFrame);
    // The count includes block 1, which arrived even though it was not acknowledged.
    EXPECT_EQ(sim.device(0).fontBlocksReceived, 2);
}

TEST_F(FontLibraryScript, ShortEmptyOrMissingFilesAndACancelledChoiceSendNothing)
{
    // Four tries: a file one byte short, an empty file, a path that does not exist, and a bare
    // pick that cancels the choice.
    const ScriptRun r = run(QStringLiteral("pick %1\nclick Command18\npick %2\nclick Command18\n"
                                           "pick %3\nclick Command18\npick\nclick Command18\n")
                                .arg(file("short.bin", pattern(kLibrary - 1)), file("empty.bin", QByteArray()),
                                     home.path() + QStringLiteral("/none.bin")));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Only the two files that exist get a size box; the missing file and the cancelled choice put
    // up none.
    EXPECT_EQ(r.linesStarting("msgbox"),
              (QStringList{QStringLiteral(R"(msgbox icon=critical title="错误" text="字库文件不完整：字库需要208896字节，所选文件只有208895字节。没有发送任何数据。" answer=OK)"),
                           QStringLiteral(R"(msgbox icon=critical title="错误" text="字库文件不完整：字库需要208896字节，所选文件只有0字节。没有发送任何数据。" answer=OK)")}))
        << r.transcript.toStdString();
    // Each of the four clicks opens the file dialog.
    EXPECT_EQ(r.linesStarting("dialog").size(), 4);
    // None of the four tries sends a byte.
    EXPECT_TRUE(sim.received().isEmpty());
}

} // namespace
