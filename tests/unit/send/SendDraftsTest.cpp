// The file that keeps the send editor's unsent drafts: what a damaged or foreign file leaves, and
// that a save keeps every character, the devices' code page or not.
#include "send/SendDrafts.h"

#include "FileBytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DraftFile : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath(QString::fromLatin1(SendDrafts::kFileName)); }
    QTemporaryDir dir;
};

TEST_F(DraftFile, ReadsOnlyTheTextModesOfAFileItCanRead)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* scrollLarge; // the draft of the large-font scroll mode after loading
        const char* staticSmall;
    } cases[] = {
        {"both", R"({"Fszk_Gdd": "欢迎😀", "Fszk_jzx": "抽奖\r\n开始"})", "欢迎😀", "抽奖\r\n开始"},
        {"not JSON", "\xFF\xFE garbage", "", ""},
        {"cut short by a crash of another writer", R"({"Fszk_Gdd": "欢)", "", ""},
        {"an array", R"(["Fszk_Gdd", "x"])", "", ""},
        {"a number where a text belongs", R"({"Fszk_Gdd": 7, "Fszk_jzx": "b"})", "", "b"},
        {"keys of no text mode", R"({"DXD": "x", "Fszk_jzx": "b"})", "", "b"},
        {"far too big", "{\"Fszk_Gdd\": \"" + QByteArray(300 * 1024, 'a') + "\"}", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFileBytes(path(), c.bytes));
        SendDrafts drafts(path());
        drafts.load();
        EXPECT_EQ(drafts.draft(SendMode::ScrollLargeFont), QString::fromUtf8(c.scrollLarge));
        EXPECT_EQ(drafts.draft(SendMode::StaticSmallFont), QString::fromUtf8(c.staticSmall));
        EXPECT_EQ(drafts.draft(SendMode::ScrollSmallFont), QString());
    }
}

TEST_F(DraftFile, SaveKeepsEveryCharacterAndLeavesNoFileWhenNothingIsLeft)
{
    SendDrafts drafts(path());
    drafts.load(); // no file yet
    EXPECT_TRUE(drafts.set(SendMode::ScrollLargeFont, QString::fromUtf8("欢迎😀光临€\r\n")));
    EXPECT_TRUE(drafts.set(SendMode::StaticCustomFont, QStringLiteral("x")));
    EXPECT_FALSE(drafts.set(SendMode::StaticCustomFont, QStringLiteral("x"))); // no change
    EXPECT_FALSE(drafts.set(SendMode::ScrollShortcut, QStringLiteral("[01]:x"))); // a list, no text
    ASSERT_TRUE(drafts.save());

    SendDrafts again(path());
    again.load();
    EXPECT_EQ(again.draft(SendMode::ScrollLargeFont), QString::fromUtf8("欢迎😀光临€\r\n"));
    EXPECT_EQ(again.draft(SendMode::StaticCustomFont), QStringLiteral("x"));
    EXPECT_EQ(again.draft(SendMode::ScrollShortcut), QString());

    EXPECT_TRUE(again.set(SendMode::ScrollLargeFont, QString()));
    EXPECT_TRUE(again.set(SendMode::StaticCustomFont, QString()));
    ASSERT_TRUE(again.save());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(again.save()); // nothing to remove
}

// Two copies of the program on one folder: each writes the modes it changed and keeps the others'.
TEST_F(DraftFile, TwoCopiesKeepEachOthersDrafts)
{
    SendDrafts first(path());
    SendDrafts second(path());
    first.load();
    second.load();
    first.set(SendMode::ScrollLargeFont, QStringLiteral("first"));
    ASSERT_TRUE(first.save());
    second.set(SendMode::StaticLargeFont, QStringLiteral("second"));
    ASSERT_TRUE(second.save());
    second.set(SendMode::StaticLargeFont, QString());
    ASSERT_TRUE(second.save());
    first.set(SendMode::StaticSmallFont, QStringLiteral("again"));
    ASSERT_TRUE(first.save());

    SendDrafts after(path());
    after.load();
    EXPECT_EQ(after.draft(SendMode::ScrollLargeFont), QStringLiteral("first"));
    EXPECT_EQ(after.draft(SendMode::StaticLargeFont), QString());
    EXPECT_EQ(after.draft(SendMode::StaticSmallFont), QStringLiteral("again"));
}

} // namespace
