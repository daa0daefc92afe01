/*
 * Tests loading a picture file chosen through a recording prompter onto a work canvas, then
 * checking the canvas size, the dots ExtractDots gives, or the one message shown. The fixture
 * writes each file into a temporary folder, appends its path to the prompter's picks and calls
 * LoadPictureFile with that folder as start directory. An empty pick stands for a cancelled
 * dialog. The fixture's canvas lives for the whole test, so a later failed or cancelled load can
 * be checked for leaving it as the earlier load did.
 */
#include "imaging/PictureFile.h"
#include "imaging/DotMatrix.h"
#include "imaging/WorkCanvas.h"

#include "RecordingPrompter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// 16 x 8 picture: the left half of rows 0-3 is black, one red pixel at (15, 7), the rest white.
// Blocks of 8 survive JPEG's 8 x 8 compression well enough to keep their dots.
QImage testPicture()
{
    // A width of 16 meets ExtractDots' multiple-of-16 rule and gives two bytes per row, 16 bytes
    // for all eight rows.
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    // Pure red has blue 0, far below the default threshold, so it must come out as a dot.
    image.setPixel(15, 7, qRgb(255, 0, 0));
    return image;
}

class PictureFileTest : public ::testing::Test
{
protected:
    // Fails the test, with the writer's reason, if Qt cannot encode the picture; JPEG is written
    // at quality 100 so compression keeps black near black and white near white.
    QString write(const QString& name, const QByteArray& format, const QImage& image = testPicture())
    {
        const QString path = m_dir.filePath(name);
        QImageWriter writer(path, format);
        if (format == "jpeg")
            writer.setQuality(100);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return path;
    }
    // Writes raw bytes with no decoding check; the file is closed, and so flushed, when it goes
    // out of scope before the path is used.
    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Each call adds exactly one path to the picks, so every load answers exactly one dialog.
    std::optional<LoadedPicture> load(const QString& path)
    {
        m_prompter.picks << path;
        return LoadPictureFile(m_prompter, m_canvas, m_dir.path());
    }

    // The folder and every file written into it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    RecordingPrompter m_prompter;
    WorkCanvas m_canvas;
};

struct FormatCase
{
    const char* name;
    QByteArray format;
};

class PictureFormatTest : public PictureFileTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(PictureFormatTest, LoadsAtNaturalSizeAndGivesItsDots)
{
    const QString path = write(QString::fromLatin1(GetParam().name), GetParam().format);
    const auto loaded = load(path);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(m_prompter.messages.isEmpty());
    EXPECT_EQ(loaded->path, path);
    EXPECT_EQ(loaded->size, QSize(16, 8));
    EXPECT_EQ(m_canvas.size(), QSize(16, 8));

    const auto matrix = ExtractDots(m_canvas, DotThreshold());
    ASSERT_TRUE(matrix);
    // Rows 0-3: 0xFF 0x00; rows 4-7 white except the red pixel, a dot, at the end of row 7.
    const QByteArray expected = QByteArray::fromHex("ff00ff00ff00ff00000000000000"
                                                    "0001");
    // Comparing hex strings makes a mismatch print readable bytes instead of raw characters.
    EXPECT_EQ(matrix->bytes.toHex(), expected.toHex());
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureFormatTest,
                         ::testing::Values(FormatCase{"picture.bmp", "bmp"},
                                           FormatCase{"picture.jpg", "jpeg"},
                                           FormatCase{"picture.ico", "ico"}, FormatCase{"picture.png", "png"},
                                           // Judged by content, not by name.
                                           FormatCase{"really-a-png.bmp", "png"},
                                           FormatCase{"picture.jpeg", "jpeg"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "really-a-png.bmp" becomes "really_a_png_bmp".
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

TEST_F(PictureFileTest, LoadsTheFirstFrameOfAGif)
{
    // Expected "800000ff": row 0 has a dot only at x = 0, row 1 dots at x = 8 to 15.
    const auto loaded = load(QStringLiteral(IMAGING_TEST_DATA "/dots16x2.gif"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size, QSize(16, 2));
    EXPECT_EQ(ExtractDots(m_canvas, DotThreshold())->bytes.toHex(), QByteArray("800000ff"));
}

TEST_F(PictureFileTest, TransparentPixelsOfAPngAreBackground)
{
    QImage image(16, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(1, 0, qRgba(0, 0, 0, 255));
    const auto loaded = load(write(QStringLiteral("alpha.png"), "png", image));
    ASSERT_TRUE(loaded);
    // Only x = 1 is a dot, bit 6 of byte 0, giving 0x40; the transparent pixels are taken as
    // white.
    EXPECT_EQ(ExtractDots(m_canvas, DotThreshold())->bytes.toHex(), QByteArray("4000"));
}

TEST_F(PictureFileTest, DialogStartsInTheGivenFolderWithOneFilterEntry)
{
    // Even a cancelled load records the dialog, so its start folder and filter can be checked.
    EXPECT_FALSE(load(QString()));
    ASSERT_EQ(m_prompter.dialogs.size(), 1);
    EXPECT_EQ(m_prompter.dialogs[0].startDir, m_dir.path());
    EXPECT_EQ(m_prompter.dialogs[0].filter,
              QStringLiteral("All files (*.bmp;*.gif;*.jpg;*.ico;*.jpeg;*.png)"));
}

TEST_F(PictureFileTest, CancelEndsSilentlyAndKeepsTheCanvas)
{
    // A first real load fills the canvas, so the cancel that follows can be seen to keep its 16 x
    // 8 size.
    ASSERT_TRUE(load(write(QStringLiteral("first.png"), "png")));
    EXPECT_FALSE(load(QString()));
    EXPECT_TRUE(m_prompter.messages.isEmpty());
    EXPECT_EQ(m_canvas.size(), QSize(16, 8));
}

TEST_F(PictureFileTest, FilesThatAreNoPictureEndWithAMessage)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        testPicture().save(&buffer, "png");
    }
    QByteArray tiff;
    {
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        // Stops the test if this Qt cannot write TIFF, since the last case needs those bytes.
        ASSERT_TRUE(testPicture().save(&buffer, "tiff"));
    }
    const struct
    {
        QString name;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("empty.bmp"), QByteArray()},
        {QStringLiteral("notes.jpg"), QByteArray("这不是图片\r\n")},
        {QStringLiteral("cut.png"), png.left(png.size() / 2)},
        {QStringLiteral("header-only.gif"), QByteArray("GIF89a\x10\x00\x10\x00", 10)},
        {QStringLiteral("bad-header.bmp"), QByteArray("BM\xff\xff\xff\xff\0\0\0\0\x36\0\0\0\x28\0\0\0", 18)},
        // Another format Qt could decode, but not one the operator's pictures come in.
        {QStringLiteral("scan.ico"), tiff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Cleared for each case so that exactly one message is expected per file.
        m_prompter.messages.clear();
        EXPECT_FALSE(load(writeBytes(c.name, c.bytes)));
        ASSERT_EQ(m_prompter.messages.size(), 1);
        EXPECT_EQ(
            m_prompter.messages[0].text,
            QStringLiteral(
                "无法读取这个图片文件，文件可能已损坏、太大，或不是BMP、GIF、JPEG、ICO、PNG格式的图片：") +
                c.name);
        EXPECT_EQ(m_prompter.messages[0].icon, MsgIcon::Critical);
        EXPECT_TRUE(m_canvas.isEmpty());
    }
}

// Encodes into memory without checking whether the save succeeded; a failed save leaves the bytes
// empty.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A file cut short (a copy broken off, a download that stopped) is refused with the damaged-file
// message; the same file whole is taken. Qt's BMP and JPEG readers would fill the missing part.
TEST_F(PictureFileTest, PicturesCutShortAreRefusedWholeOnesTaken)
{
    QImage wide(768, 173, QImage::Format_RGB32);
    wide.fill(Qt::white);
    // Odd widths make every row end in padding; each depth packs its rows differently.
    QImage odd = testPicture().copy(0, 0, 13, 7);
    const struct
    {
        const char* name;
        QByteArray whole;
        qsizetype cutTo;
    } cases[] = {
        {"wide.bmp", encoded(wide, "bmp"), 3000},
        {"wide-last-byte.bmp", encoded(wide, "bmp"), -1},
        {"mono.bmp", encoded(odd.convertToFormat(QImage::Format_Mono), "bmp"), -1},
        {"indexed.bmp", encoded(odd.convertToFormat(QImage::Format_Indexed8), "bmp"), -1},
        {"rgb24.bmp", encoded(odd.convertToFormat(QImage::Format_RGB888), "bmp"), -1},
        {"argb.bmp", encoded(odd.convertToFormat(QImage::Format_ARGB32), "bmp"), -1},
        {"header-only.bmp", encoded(odd, "bmp"), 54},
        {"half.jpg", encoded(wide, "jpeg"), -2},
        {"end-marker-lost.jpg", encoded(wide, "jpeg"), -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        m_prompter.messages.clear();
        // Each whole file must load first, so the refusal below can only come from the missing
        // bytes; on failure the messages are printed joined by "|".
        ASSERT_TRUE(load(writeBytes(name, c.whole))) << m_prompter.texts().join('|').toStdString();
        // Negative markers are relative: -1 drops the last byte, -2 keeps half, -3 drops the last
        // two bytes, which in a JPEG are its end marker. Other values are absolute lengths, such
        // as 54, the BMP file header plus a 40-byte info header with no pixel data.
        const qsizetype keep = c.cutTo == -1   ? c.whole.size() - 1
                               : c.cutTo == -2 ? c.whole.size() / 2
                               : c.cutTo == -3 ? c.whole.size() - 2
                                               : c.cutTo;
        // The cut copy overwrites the whole file under the same name, so the expected message ends
        // with that same name.
        EXPECT_FALSE(load(writeBytes(name, c.whole.left(keep))));
        EXPECT_EQ(m_prompter.texts(),
                  QStringList{QStringLiteral("无法读取这个图片文件，文件可能已损坏、太大，或不是BMP、GIF、JPEG、ICO、PNG格式的图片：") + name});
        EXPECT_TRUE(m_canvas.isEmpty());
    }
}

TEST_F(PictureFileTest, FileThatCannotBeOpenedEndsWithAMessage)
{
    // The message names only the file, "gone.bmp", not the folder it was looked for in.
    EXPECT_FALSE(load(m_dir.filePath(QStringLiteral("gone.bmp"))));
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("无法打开图片文件：gone.bmp")});
    EXPECT_TRUE(m_canvas.isEmpty());
    // A FIFO would wait for a writer for ever; it is no picture file.
    m_prompter.messages.clear();
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.bmp"));
    // mkfifo with mode 0644 makes a named pipe with that name; opening it for reading would block
    // until a writer appears, so the loader must refuse it with the open-failure message.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_FALSE(load(fifo));
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("无法打开图片文件：pipe.bmp")});
}

TEST(DecodePicture, ReadsFromAnyDevice)
{
    QFile gif(QStringLiteral(IMAGING_TEST_DATA "/dots16x2.gif"));
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    QByteArray bytes = gif.readAll();
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // decodePicture reads from any QIODevice, here a memory buffer holding the GIF's bytes; a null
    // device yields a null image.
    EXPECT_EQ(decodePicture(&buffer).size(), QSize(16, 2));
    EXPECT_TRUE(decodePicture(nullptr).isNull());
}

} // namespace
