/*
 * Checks the text file layer that the record lists and settings rest on: writing stores code page
 * 936 bytes into a file that is replaced whole, a failed write keeps the old file, reading splits
 * lines at any line end, and whole-number parsing accepts only plain decimal integers. The fixture
 * gives each test a temporary folder and raw byte helpers, so stored bytes are compared directly.
 * The last tests cover memo reading and the creation of a home folder given by path.
 */
#include "common/ProgramDirs.h"
#include "common/TextFile.h"
#include "records/RecordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FileBytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixture over one temporary folder; path names a file directly in it, with no save subfolder.
class TextFiles : public ::testing::Test
{
protected:
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    void writeRaw(const char* name, const QByteArray& bytes) const { ASSERT_TRUE(writeFileBytes(path(name), bytes)); }
    QByteArray readRaw(const char* name) const { return readFileBytes(path(name)); }
    QTemporaryDir dir;
};

TEST_F(TextFiles, WritesCodePage936Bytes)
{
    // The text goes to the file as code page bytes, and its CRLF is stored unchanged.
    ASSERT_TRUE(TextFile::write(path("memo.TXT"), QString::fromUtf8("你好\r\nA")));
    EXPECT_EQ(readRaw("memo.TXT").toHex(' '), "c4 e3 ba c3 0d 0a 41");
}

// A write creates a missing folder on the way, and a second write replaces the whole file instead
// of appending.
TEST_F(TextFiles, CreatesTheFolderAndReplacesWhole)
{
    const QString nested = dir.filePath("savefiles/COM.TXT");
    ASSERT_TRUE(TextFile::write(nested, "12"));
    ASSERT_TRUE(TextFile::write(nested, "3"));
    QFile file(nested);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "3");
}

// Without write permission on the folder, a write fails with an error and the old file keeps its
// bytes.
TEST_F(TextFiles, FailedWriteKeepsTheOldFile)
{
    // Root can write into a read-only folder, so the failure cannot be produced and the test is
    // skipped.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    writeRaw("BTL.TXT", "5");
    // Mode 0500 leaves the folder readable but not writable; the mode is set back to 0700 before
    // the file is read back and before the temporary folder is removed.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0500), 0);
    QString error;
    EXPECT_FALSE(TextFile::write(path("BTL.TXT"), "6", &error));
    EXPECT_FALSE(error.isEmpty());
    ::chmod(dir.path().toLocal8Bit().constData(), 0700);
    EXPECT_EQ(readRaw("BTL.TXT"), "5");
}

// Lines split at CRLF, LF or CR, and a trailing line end does not make an empty last line; an
// empty file gives no lines, while a lone CRLF gives one empty line.
TEST_F(TextFiles, LinesSplitAtAnyLineEndWithoutATrailingEmptyLine)
{
    const struct
    {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const auto& c : cases) {
        writeRaw("lines.TXT", c.bytes);
        const auto lines = TextFile::readLines(path("lines.TXT"));
        ASSERT_TRUE(lines) << c.bytes.toStdString();
        EXPECT_EQ(*lines, c.lines) << c.bytes.toHex().toStdString();
    }
    // A missing file yields no result from either read, which is distinct from an empty file's
    // empty list.
    EXPECT_FALSE(TextFile::readLines(path("missing.TXT")));
    EXPECT_FALSE(TextFile::readFirstLine(path("missing.TXT")));
}

// Undecodable bytes, a NUL included, still read as text; they just make no number.
TEST_F(TextFiles, InvalidCodePageBytesNeverFail)
{
    writeRaw("bad.TXT", QByteArray("\x81\x30\xff\x00\xfe", 5));
    const auto text = TextFile::readText(path("bad.TXT"));
    ASSERT_TRUE(text);
    // The decoded text is not a whole number, so parsing it fails instead of the read.
    EXPECT_FALSE(TextFile::parseWholeNumber(*text));
}

// Spaces around the number and a leading sign are accepted; decimals, letters, hex, inner spaces,
// values beyond int and a full-width digit are rejected.
TEST(WholeNumber, AcceptsDecimalIntegersOnly)
{
    const struct
    {
        const char* text;
        std::optional<int> value;
    } cases[] = {{"3", 3},       {" 12 ", 12},        {"-1", -1},          {"+4", 4},
                 {"", {}},       {"3.5", {}},         {"COM3", {}},        {"0x10", {}},
                 {"1 2", {}},    {"99999999999", {}}, {"０", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(TextFile::parseWholeNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

// The memo read drops the trailing line end that the stored file ends with.
TEST(TextMemo, LinesJoinedWithoutTrailingLineEnd)
{
    QTemporaryDir home;
    ProgramDirs dirs(home.path());
    ASSERT_TRUE(dirs.ensureSaveDir());
    EXPECT_EQ(ReadTextMemo(dirs, "Fszk_Gdd"), "");
    ASSERT_TRUE(TextFile::write(dirs.saveFile("Fszk_Gdd.TXT"), QString::fromUtf8("第一行\r\n第二行\r\n")));
    EXPECT_EQ(ReadTextMemo(dirs, "Fszk_Gdd"), QString::fromUtf8("第一行\r\n第二行"));
}

// Resolving with a given home creates that folder, nested levels included, and the save files sit
// in its savefiles subfolder.
TEST(ProgramFolders, HomeGivenOnTheCommandLineIsCreated)
{
    QTemporaryDir base;
    const ProgramDirs dirs = ProgramDirs::resolve(base.filePath("new/home"));
    EXPECT_TRUE(QFileInfo(dirs.programDir()).isDir());
    EXPECT_EQ(dirs.saveFile("COM.TXT"), base.filePath("new/home/savefiles/COM.TXT"));
}

} // namespace
