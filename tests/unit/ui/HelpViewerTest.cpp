// Which help text each panel and send mode opens, how a text is read, and where the help folder is.
#include "ui/windows/HelpViewer.h"

#include "FileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// helpTopicFor picks the file from the panel, and on the Send panel from the mode too: modes 0–1,
// 2–3 and 8–9 share a file, and -1 gives an empty file name. Send rows return the caption passed
// in, while the other panels return their own caption.
TEST(HelpTopics, ByPanelAndSendMode)
{
    const struct
    {
        CurrentPanel panel;
        int mode;
        const char* file;
        const char* caption;
    } cases[] = {
        {CurrentPanel::ScrollParameters, 0, "edit_gdcs_readme.txt", "设置滚动参数"},
        {CurrentPanel::StaticContent, 3, "edit_jztw_readme.txt", "编辑静止图文及台标"},
        {CurrentPanel::ShortcutEditor, 0, "edit_zhkj_readme.txt", "编辑组合滚动快捷"},
        {CurrentPanel::MessageEditor, -1, "edit_dx_readme.txt", "编辑滚动图文短信"},
        {CurrentPanel::Rundown, 2, "rundown_readme.txt", "节目单"},
        {CurrentPanel::Send, 0, "gd_nzzk_readme.txt", "模式文字"},
        {CurrentPanel::Send, 1, "gd_nzzk_readme.txt", "模式文字"},
        {CurrentPanel::Send, 2, "fstwdx_readme.txt", "模式文字"},
        {CurrentPanel::Send, 3, "fstwdx_readme.txt", "模式文字"},
        {CurrentPanel::Send, 4, "fszhkj_readme.txt", "模式文字"},
        {CurrentPanel::Send, 5, "dytp_readme.txt", "模式文字"},
        {CurrentPanel::Send, 6, "jz_user_char_readme.txt", "模式文字"},
        {CurrentPanel::Send, 7, "jz_ls_tp_readme.txt", "模式文字"},
        {CurrentPanel::Send, 8, "jz_nzzk_readme.txt", "模式文字"},
        {CurrentPanel::Send, 9, "jz_nzzk_readme.txt", "模式文字"},
        // No send mode chosen: no text, and the viewer says so.
        {CurrentPanel::Send, -1, "", "模式文字"},
    };
    for (const auto& c : cases) {
        const HelpTopic topic = helpTopicFor(c.panel, c.mode, QString::fromUtf8("模式文字"));
        // Comparing std::string makes gtest print both texts on failure, and the streamed panel
        // number and mode name the failing row.
        EXPECT_EQ(topic.file.toStdString(), c.file) << int(c.panel) << " " << c.mode;
        EXPECT_EQ(topic.caption.toStdString(), c.caption) << int(c.panel) << " " << c.mode;
    }
    EXPECT_EQ(addressBookHelp().file, "edit_addr_readme.txt");
    EXPECT_EQ(addressBookHelp().caption, QString::fromUtf8("编辑设备地址"));
    EXPECT_EQ(otherFunctionsHelp().file, "other_readme.txt");
    EXPECT_EQ(otherFunctionsHelp().caption, QString::fromUtf8("其他功能"));
}

// LoadHelpText keeps inner line ends and blank lines but drops the final line end. An empty file
// gives an empty text, while a missing path, an empty path or a folder all give the not-found
// message.
TEST(LoadHelpText, LinesJoinedWithoutTheLastLineEnd)
{
    QTemporaryDir dir;
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* expected;
    } cases[] = {
        {"three.txt", "one\r\ntwo\r\nthree\r\n", "one\r\ntwo\r\nthree"},
        {"noEnd.txt", "one\r\ntwo", "one\r\ntwo"},
        {"blankInside.txt", "a\r\n\r\nb\r\n", "a\r\n\r\nb"},
        {"empty.txt", "", ""},
        {"cp936.txt", "\xB0\xEF\xD6\xFA\r\n", "帮助"},
    };
    // The cp936.txt case holds bytes that are not UTF-8 and is expected to read back as the given
    // text.
    for (const auto& c : cases) {
        ASSERT_TRUE(writeFileBytes(dir.filePath(c.name), c.bytes));
        EXPECT_EQ(LoadHelpText(dir.filePath(c.name)).toStdString(), c.expected) << c.name;
    }
    EXPECT_EQ(LoadHelpText(dir.filePath("missing.txt")), QString::fromUtf8("帮助文件未找到"));
    EXPECT_EQ(LoadHelpText(QString()), QString::fromUtf8("帮助文件未找到"));
    EXPECT_EQ(LoadHelpText(dir.path()), QString::fromUtf8("帮助文件未找到")); // a folder is no text
}

// The candidates are checked from highest preference down: home/help, then bin/help, then
// share/…/help under bin's parent, and home/help is returned when none exists. Each mkpath adds a
// candidate above those before it, so the result moves up one step each time.
TEST(HelpDirectory, ProgramFolderThenBesideTheProgramThenInstalled)
{
    QTemporaryDir root;
    const QString home = root.filePath("home");
    const QString bin = root.filePath("prefix/bin");
    const QString installed = root.filePath("prefix/share/captiondesk/help");
    QDir().mkpath(home);
    QDir().mkpath(bin);

    EXPECT_EQ(helpDirectory(home, bin), home + "/help"); // none exists: the program folder's
    QDir().mkpath(installed);
    EXPECT_EQ(helpDirectory(home, bin), installed);
    QDir().mkpath(bin + "/help");
    EXPECT_EQ(helpDirectory(home, bin), bin + "/help");
    QDir().mkpath(home + "/help");
    EXPECT_EQ(helpDirectory(home, bin), home + "/help");
}

} // namespace
