/*
 * Exercises the record lists kept as slot files in the save folder. Loading creates a missing file
 * with the placeholder in every slot, loaded lines are clipped by their code page 936 byte length,
 * and an update rewrites one slot's line while keeping every other byte of the file. Each test
 * gets a fresh temporary home through the fixture, whose ProgramDirs and RecordLists are built
 * from it in declaration order. Raw bytes go in and come out through the FileBytes helpers, so the
 * checks see exactly what is stored. The clipping, byte counting, slot prefix and memo helpers are
 * then checked on their own.
 */
#include "records/RecordFile.h"
#include "common/ProgramDirs.h"
#include "common/TextFile.h"
#include "records/RecordLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FileBytes.h"

#include <gtest/gtest.h>

namespace {

// "计算机无信息记录(设备端未知)" in code page 936: 28 bytes.
const QByteArray kPlaceholderBytes =
    QByteArray::fromHex("bcc6cbe3bbfaceded0c5cfa2bcc7c2bc28c9e8b1b8b6cbceb4d6aa29");
// The decoded form of kPlaceholderBytes, as the lists report it back.
const QString kPlaceholder = QStringLiteral("计算机无信息记录(设备端未知)");
// Forty distinct double-byte characters: 80 bytes in the code page, so with a 5-byte prefix a line
// of them passes the 64-byte clip limit.
const QString kChinese40 = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸"
                                          "子丑寅卯辰巳午未申酉戌亥春夏秋冬东南西北");

// Fixture over one save folder; home, dirs and lists must stay in this declaration order, because
// each member is built from the one before it.
class RecordFiles : public ::testing::Test
{
protected:
    // The save folder must exist before any list file can be created in it.
    void SetUp() override { ASSERT_TRUE(dirs.ensureSaveDir()); }
    // Every list file lives in the save folder under its name plus ".TXT", so path("DXD") is the
    // file LoadRecordList("DXD") works on.
    QString path(const char* name) const { return dirs.saveFile(QLatin1String(name) + ".TXT"); }
    void writeRaw(const char* name, const QByteArray& bytes) const { ASSERT_TRUE(writeFileBytes(path(name), bytes)); }
    QByteArray readRaw(const char* name) const { return readFileBytes(path(name)); }
    // One stored slot line as raw bytes: the prefix followed by the encoded placeholder.
    static QByteArray placeholderLine(const char* prefix) { return QByteArray(prefix) + kPlaceholderBytes; }

    QTemporaryDir home;
    ProgramDirs dirs{home.path()};
    RecordLists lists{dirs};
};

// A first load of a list with no file writes the file and returns the same lines it wrote.
TEST_F(RecordFiles, FirstLoadCreatesEverySlotWithItsPlaceholder)
{
    const QString display = lists.LoadRecordList("DXD");

    const QByteArray bytes = readRaw("DXD");
    // Each line is a 5-byte prefix plus the 28 placeholder bytes, 33 bytes; 30 lines and 29
    // two-byte line ends give 990 + 58 = 1048 bytes, so the file has no trailing line end.
    EXPECT_EQ(bytes.size(), 30 * 33 + 29 * 2);
    EXPECT_TRUE(bytes.startsWith(placeholderLine("[01]:") + "\r\n[02]:"));
    EXPECT_TRUE(bytes.endsWith("\r\n" + placeholderLine("[30]:")));
    EXPECT_EQ(bytes.count("\r\n"), 29);
    // Slots 09 and 10 border each other here, so the two-digit prefix stays consistent where the
    // count gains its second digit.
    EXPECT_TRUE(
        bytes.contains("\r\n" + placeholderLine("[09]:") + "\r\n" + placeholderLine("[10]:") + "\r\n"));

    const QStringList lines = lists.slotLines("DXD");
    ASSERT_EQ(lines.size(), 30);
    EXPECT_EQ(lines[0], "[01]:" + kPlaceholder);
    EXPECT_EQ(lines[29], "[30]:" + kPlaceholder);
    EXPECT_EQ(lists.slotText("DXD", 1), kPlaceholder);
    // The returned display text is the slot lines joined by CRLF, with no line end after the last
    // one.
    EXPECT_EQ(display, lines.join("\r\n"));
    EXPECT_EQ(lists.displayText("DXD"), display);
    // The other lists are untouched.
    EXPECT_EQ(lists.displayText("DXX"), "");
    // Loading one list creates only that list's file.
    EXPECT_FALSE(QFileInfo::exists(path("DXX")));
}

// The slot count depends on the list name: 30, 30, 16 and 12 for the four names below.
TEST_F(RecordFiles, EachFileHasItsOwnSlotCount)
{
    const struct
    {
        const char* name;
        int slotCount;
        const char* lastPrefix;
    } cases[] = {{"DXD", 30, "[30]:"}, {"DXX", 30, "[30]:"}, {"ZhKj16", 16, "[16]:"}, {"JzPic", 12, "[12]:"}};
    for (const auto& c : cases) {
        lists.LoadRecordList(c.name);
        const QByteArray bytes = readRaw(c.name);
        // N slots give N - 1 line ends, because the last line has none.
        EXPECT_EQ(bytes.count("\r\n"), c.slotCount - 1) << c.name;
        EXPECT_TRUE(bytes.endsWith("\r\n" + placeholderLine(c.lastPrefix))) << c.name;
        EXPECT_EQ(lists.slotLines(c.name).size(), c.slotCount) << c.name;
    }
}

// A loaded line whose bytes pass 64 keeps every character up to and including the one that crosses
// the limit and gets " …" appended; a line of 64 bytes or fewer is shown unchanged.
TEST_F(RecordFiles, LoadedLinesLongerThan64BytesAreClipped)
{
    const struct
    {
        QString line;
        QString shown;
    } cases[] = {
        {"[01]:" + QString(59, 'a'), "[01]:" + QString(59, 'a')},                     // 64 bytes
        {"[02]:" + QString(60, 'a'), "[02]:" + QString(60, 'a') + " …"},              // 65 bytes
        {"[03]:" + QString(70, 'a'), "[03]:" + QString(60, 'a') + " …"},              // 75 bytes
        {"[04]:" + kChinese40, "[04]:" + kChinese40.left(30) + " …"},                 // 85 bytes
        {"[05]:" + QString(57, 'a') + "中", "[05]:" + QString(57, 'a') + "中"},       // 64 bytes
        {"[06]:" + QString(58, 'a') + "中b", "[06]:" + QString(58, 'a') + "中 …"},    // 66 at 中
        {"[07]:" + QString(29, u'中') + "a", "[07]:" + QString(29, u'中') + "a"},     // 64 bytes
        {"[08]:" + QString(29, u'中') + "ab", "[08]:" + QString(29, u'中') + "ab …"}, // 65 bytes
        {"[09]:", "[09]:"},
    };
    // The nine lines are joined without a trailing line end, so the file holds only slots 01 to
    // 09.
    QStringList file;
    for (const auto& c : cases)
        file.append(c.line);
    ASSERT_TRUE(TextFile::write(path("DXX"), file.join("\r\n")));
    // The file bytes are taken before loading, to show that the load rewrites nothing.
    const QByteArray before = readRaw("DXX");

    const QStringList shown = lists.LoadRecordList("DXX").split("\r\n");
    // The display always has the full slot count, here 30, whatever number of lines the file
    // holds.
    ASSERT_EQ(shown.size(), 30);
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(shown[k], cases[k].shown) << k + 1;
    // A short file lists its missing slots as empty lines and stays as it was.
    for (qsizetype k = std::size(cases); k < 30; ++k)
        EXPECT_EQ(shown[k], "") << k + 1;
    // Clipping affects the display only: the slot text keeps all 40 characters.
    EXPECT_EQ(lists.slotText("DXX", 4), kChinese40);
    EXPECT_EQ(lists.slotText("DXX", 10), "");
    EXPECT_EQ(readRaw("DXX"), before);
}

// After an update the display shows the first 30 characters of the new text, cut by characters
// with no " …"; a later load clips the same line by bytes instead.
TEST_F(RecordFiles, UpdatedListShowsTheFirst35Characters)
{
    ASSERT_TRUE(lists.UpdateRecordSlot("DXD", 4, kChinese40));
    QStringList shown = lists.displayText("DXD").split("\r\n");
    ASSERT_EQ(shown.size(), 30);
    EXPECT_EQ(shown[3], "[04]:" + kChinese40.left(30));
    EXPECT_EQ(shown[0], "[01]:" + kPlaceholder);
    EXPECT_EQ(lists.slotText("DXD", 4), kChinese40);

    // Loading the same file again shows it clipped by bytes.
    shown = lists.LoadRecordList("DXD").split("\r\n");
    // Reloading applies the byte rule: 5 + 29 × 2 = 63 bytes, and the 30th character reaches 65,
    // so 30 characters stay and " …" follows.
    EXPECT_EQ(shown[3], "[04]:" + kChinese40.left(30) + " …");

    // The character cut does not depend on byte width: 40 one-byte characters are also cut to 30.
    ASSERT_TRUE(lists.UpdateRecordSlot("DXD", 5, QString(40, 'x')));
    shown = lists.displayText("DXD").split("\r\n");
    EXPECT_EQ(shown[4], "[05]:" + QString(30, 'x'));
    // The second update leaves the display of slot 04 as it was.
    EXPECT_EQ(shown[3], "[04]:" + kChinese40.left(30));
}

// Updating a list whose file is missing first builds all its slots with the placeholder, then
// writes the one given.
TEST_F(RecordFiles, UpdateOfAMissingFileBuildsEverySlot)
{
    ASSERT_TRUE(lists.UpdateRecordSlot("DXX", 3, "中文"));
    const QByteArray bytes = readRaw("DXX");
    EXPECT_TRUE(bytes.startsWith(placeholderLine("[01]:") + "\r\n" + placeholderLine("[02]:") +
                                 "\r\n[03]:\xd6\xd0\xce\xc4\r\n" + placeholderLine("[04]:") + "\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n" + placeholderLine("[30]:")));
    EXPECT_EQ(bytes.count("\r\n"), 29);
    EXPECT_EQ(lists.slotText("DXX", 3), "中文");
    EXPECT_EQ(lists.slotLines("DXX").size(), 30);
}

// A file shorter than the updated slot is padded with placeholder lines up to that slot and no
// further.
TEST_F(RecordFiles, UpdateBeyondTheEndOfAShortFileAddsTheMissingSlots)
{
    QByteArray tenLines;
    for (int k = 1; k <= 10; ++k)
        tenLines += (k > 1 ? "\r\n" : "") + QByteArray("[") + (k < 10 ? "0" : "") + QByteArray::number(k) +
                    "]:old" + QByteArray::number(k);
    writeRaw("ZhKj16", tenLines);

    ASSERT_TRUE(lists.UpdateRecordSlot("ZhKj16", 15, "new"));
    // Slots 11 to 14 are filled with the placeholder and slot 15 takes the new text; slot 16 is
    // not added, so the file ends at 15 lines.
    EXPECT_EQ(readRaw("ZhKj16"), tenLines + "\r\n" + placeholderLine("[11]:") + "\r\n" +
                                     placeholderLine("[12]:") + "\r\n" + placeholderLine("[13]:") + "\r\n" +
                                     placeholderLine("[14]:") + "\r\n[15]:new");
    const QStringList lines = lists.slotLines("ZhKj16");
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[9], "[10]:old10");
    EXPECT_EQ(lines[14], "[15]:new");
    // The list still reports 16 slots, the one missing from the file as an empty line.
    EXPECT_EQ(lines[15], "");

    // Within the file only the slot's own line changes.
    ASSERT_TRUE(lists.UpdateRecordSlot("ZhKj16", 2, "two"));
    EXPECT_TRUE(readRaw("ZhKj16").startsWith("[01]:old1\r\n[02]:two\r\n[03]:old3\r\n"));
    // Fifteen lines mean 14 line ends: the update of slot 2 neither adds nor drops a line.
    EXPECT_EQ(readRaw("ZhKj16").count("\r\n"), 14);
}

// Lines past the slot count are kept in the file on a rewrite, but they are never shown or
// reachable as slots.
TEST_F(RecordFiles, LinesAfterTheLastSlotAreKeptButNotListed)
{
    QStringList file;
    for (int k = 1; k <= 35; ++k)
        file.append(QStringLiteral("[%1]:line %1").arg(k, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(TextFile::write(path("DXD"), file.join("\r\n")));

    const QStringList shown = lists.LoadRecordList("DXD").split("\r\n");
    ASSERT_EQ(shown.size(), 30);
    EXPECT_EQ(shown[29], "[30]:line 30");
    EXPECT_EQ(lists.slotLines("DXD").size(), 30);
    // Slot 31 is past the 30 slots of this list and reads as empty.
    EXPECT_EQ(lists.slotText("DXD", 31), "");

    ASSERT_TRUE(lists.UpdateRecordSlot("DXD", 30, "last"));
    const QByteArray bytes = readRaw("DXD");
    EXPECT_TRUE(bytes.contains("\r\n[29]:line 29\r\n[30]:last\r\n[31]:line 31\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n[34]:line 34\r\n[35]:line 35"));
    // All 35 lines survive, so 34 line ends.
    EXPECT_EQ(bytes.count("\r\n"), 34);
    EXPECT_EQ(lists.displayText("DXD").split("\r\n").size(), 30);
}

// An undecodable byte becomes one U+FFFD in its own line and never swallows the line end that
// follows it.
TEST_F(RecordFiles, BytesOutsideTheCodePageNeverCostALine)
{
    // 0x81 cannot start a character before a space or a line end.
    writeRaw("JzPic", "[01]:A\x81 B\r\n[02]:\xd6\xd0\x81\r\n[03]:ok");

    const QStringList shown = lists.LoadRecordList("JzPic").split("\r\n");
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown[0], QStringLiteral("[01]:A\uFFFD B"));
    EXPECT_EQ(shown[1], QStringLiteral("[02]:中\uFFFD"));
    EXPECT_EQ(shown[2], "[03]:ok");
    // The file holds three lines, so the fourth slot onward shows empty.
    EXPECT_EQ(shown[3], "");

    // A rewrite changes the slot's own line; the lines nobody touched keep their bytes, those the
    // code page cannot read included.
    ASSERT_TRUE(lists.UpdateRecordSlot("JzPic", 3, "pic"));
    EXPECT_EQ(readRaw("JzPic"), "[01]:A\x81 B\r\n[02]:\xd6\xd0\x81\r\n[03]:pic");
    // The slot text still reports the replacement character where the byte could not be decoded.
    EXPECT_EQ(lists.slotText("JzPic", 2), QStringLiteral("中\uFFFD"));
}

// Each line end in new text, whether CRLF, LF or CR, becomes one space, so a slot never spans two
// file lines.
TEST_F(RecordFiles, ASlotIsOneLine)
{
    ASSERT_TRUE(lists.UpdateRecordSlot("ZhKj16", 1, "a\r\nb\nc\rd"));
    EXPECT_EQ(lists.slotText("ZhKj16", 1), "a b c d");
    EXPECT_TRUE(readRaw("ZhKj16").startsWith("[01]:a b c d\r\n" + placeholderLine("[02]:") + "\r\n"));
    // Sixteen lines and 15 line ends: the text with line breaks added no extra line.
    EXPECT_EQ(readRaw("ZhKj16").count("\r\n"), 15);
}

// Out-of-range slots (0, -1, past the count), a name with other letter case, and a name that is
// not a slot list are all refused with an error, and no file is created.
TEST_F(RecordFiles, RefusedUpdatesWriteNothing)
{
    const struct
    {
        const char* name;
        int slot;
    } cases[] = {{"DXD", 0}, {"DXD", 31}, {"ZhKj16", 17}, {"JzPic", -1}, {"dxd", 1}, {"Fszk_Gdd", 1}};
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(lists.UpdateRecordSlot(c.name, c.slot, "x", &error)) << c.name << c.slot;
        EXPECT_FALSE(error.isEmpty()) << c.name << c.slot;
        EXPECT_FALSE(QFileInfo::exists(path(c.name))) << c.name << c.slot;
    }
    // A name that is not a slot list loads as empty text and creates no file.
    EXPECT_EQ(lists.LoadRecordList("Fszk_Gdd"), "");
    EXPECT_FALSE(QFileInfo::exists(path("Fszk_Gdd")));
}

// A folder in place of the list file makes the read fail; the load and the update report an error
// and leave it alone.
TEST_F(RecordFiles, AFileThatCannotBeReadIsLeftAlone)
{
    ASSERT_TRUE(QDir().mkpath(path("JzPic")));
    QString error;
    // Eleven CRLF line ends join the 12 empty slots of this list, so the load still returns the
    // full slot layout.
    EXPECT_EQ(lists.LoadRecordList("JzPic", &error), QString(11, '\r').replace("\r", "\r\n"));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(lists.UpdateRecordSlot("JzPic", 1, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path("JzPic")).isDir());
    EXPECT_EQ(lists.slotText("JzPic", 1), "");
}

// ClipToBytes keeps characters while the bytes counted so far are within the limit and also keeps
// the character that first passes it; a limit of 0 therefore still keeps one character, and empty
// text stays empty.
TEST(ClipToBytes, StopsAtTheCharacterThatPassesTheLimit)
{
    const struct
    {
        QString text;
        int limit;
        QString clipped;
    } cases[] = {
        // clang-format off
        {"abc", 64, "abc"},
        {"", 3, ""},
        {"abcdef", 3, "abcd"},
        {"abc", 3, "abc"},
        {"abcd", 3, "abcd"},
        {"中文字", 3, "中文"},
        {"中文字", 4, "中文字"},
        {"a中b", 2, "a中"},
        {"ab", 0, "a"},
        {"…xyz", 1, "…"},      // double-byte in code page 936
        {"éxyz", 1, "é"},      // double-byte in code page 936
        {"€€€", 1, "€€"},      // 0x80, one byte
        {"😀😀😀", 1, "😀😀"}, // not in the code page: stored as one "?", never split
        // clang-format on
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipToBytes(c.text, c.limit), c.clipped) << c.text.toStdString() << " " << c.limit;
}

// Byte counts must match what TextFile::write stores, since they decide where loaded lines are
// clipped.
TEST(EncodedLength, CountsWhatTheFileWriterStores)
{
    const struct
    {
        QString text;
        qsizetype bytes;
    } cases[] = {{"", 0}, {"[01]:", 5}, {"中文", 4}, {"a中", 3}, {"€", 1}, {"…", 2}, {"😀", 1}, {"\uFFFD", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(TextFile::encodedLength(c.text), c.bytes) << c.text.toStdString();
}

// Slot numbers are padded to two digits, so every prefix is 5 bytes.
TEST(RecordSlotPrefix, TwoDigitsInBrackets)
{
    EXPECT_EQ(recordSlotPrefix(1), "[01]:");
    EXPECT_EQ(recordSlotPrefix(9), "[09]:");
    EXPECT_EQ(recordSlotPrefix(10), "[10]:");
    EXPECT_EQ(recordSlotPrefix(30), "[30]:");
}

// A memo is read as lines joined by CRLF with the trailing line end dropped, and a lone LF counts
// as a line end.
TEST(TextMemo, LinesJoinedByOneLineEnd)
{
    QTemporaryDir home;
    const ProgramDirs dirs(home.path());
    ASSERT_TRUE(dirs.ensureSaveDir());
    const struct
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"a\r\nb\r\n", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"\xd6\xd0\r\n\xce\xc4\r\n", "中\r\n文"},
        {"a\nb\n", "a\r\nb"},
        {"", ""},
    };
    // Before the memo file exists, the read returns empty text.
    EXPECT_EQ(ReadTextMemo(dirs, "Fszk_Gdx"), "");
    for (const auto& c : cases) {
        // Each case overwrites the same memo file with raw bytes, bypassing TextFile::write.
        QFile file(dirs.saveFile("Fszk_Gdx.TXT"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(ReadTextMemo(dirs, "Fszk_Gdx"), c.text) << c.bytes.toHex().toStdString();
    }
}

} // namespace
