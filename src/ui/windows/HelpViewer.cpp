/*
 * Turns the panel on show, and on the send panel its send mode, into a help file name and a
 * caption, finds the help folder, reads the file and hands the text to the secondary window's
 * viewer. A topic comes from helpTopicFor, addressBookHelp or otherFunctionsHelp; ShowHelp then
 * joins its file to the folder from helpDirectory and passes the caption and text to
 * SecondaryWindow::showText.
 */
#include "ui/windows/HelpViewer.h"

#include "common/ProgramDirs.h"
#include "common/TextFile.h"
#include "ui/windows/SecondaryWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The send panel's help by send mode, in the order of the send-mode list.
constexpr const char* kSendModeFiles[] = {
    "gd_nzzk_readme.txt",     "gd_nzzk_readme.txt", "fstwdx_readme.txt",      "fstwdx_readme.txt",
    "fszhkj_readme.txt",      "dytp_readme.txt",    "jz_user_char_readme.txt", "jz_ls_tp_readme.txt",
    "jz_nzzk_readme.txt",     "jz_nzzk_readme.txt",
};

struct PanelHelp
{
    CurrentPanel panel;
    const char* file;
    const char16_t* caption;
};

constexpr PanelHelp kPanelFiles[] = {
    {CurrentPanel::ScrollParameters, "edit_gdcs_readme.txt", u"设置滚动参数"},
    {CurrentPanel::StaticContent, "edit_jztw_readme.txt", u"编辑静止图文及台标"},
    {CurrentPanel::ShortcutEditor, "edit_zhkj_readme.txt", u"编辑组合滚动快捷"},
    {CurrentPanel::MessageEditor, "edit_dx_readme.txt", u"编辑滚动图文短信"},
    {CurrentPanel::Rundown, "rundown_readme.txt", u"节目单"},
};

} // namespace

HelpTopic helpTopicFor(CurrentPanel panel, int sendMode, const QString& sendModeText)
{
    // The panel table is searched first, so a panel listed there gets its own help whatever the
    // send mode is.
    for (const PanelHelp& help : kPanelFiles) {
        if (help.panel == panel)
            return {QString::fromLatin1(help.file), QString::fromUtf16(help.caption)};
    }
    // The range check covers -1 (none chosen) and any index past the table's ten entries: both
    // give an empty file name with the mode's list text as caption.
    const bool known = sendMode >= 0 && sendMode < int(std::size(kSendModeFiles));
    return {known ? QString::fromLatin1(kSendModeFiles[sendMode]) : QString(), sendModeText};
}

HelpTopic addressBookHelp()
{
    return {QStringLiteral("edit_addr_readme.txt"), QStringLiteral("编辑设备地址")};
}

HelpTopic otherFunctionsHelp()
{
    return {QStringLiteral("other_readme.txt"), QStringLiteral("其他功能")};
}

QString helpDirectory(const QString& programDir, const QString& executableDir)
{
    // The order is the order of preference; the first folder that exists wins.
    const QString candidates[] = {
        QDir(programDir).filePath(QStringLiteral("help")),
        QDir(executableDir).filePath(QStringLiteral("help")),
        QDir::cleanPath(QDir(executableDir).filePath(QStringLiteral("../share/captiondesk/help"))),
    };
    for (const QString& dir : candidates) {
        if (QFileInfo(dir).isDir())
            return dir;
    }
    // The program folder's path is returned even when it is missing, so a later load reports the
    // file as not found.
    return candidates[0];
}

QString helpDirectory(const ProgramDirs& dirs)
{
    return helpDirectory(dirs.programDir(), QCoreApplication::applicationDirPath());
}

QString LoadHelpText(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return QStringLiteral("帮助文件未找到");
    // A file that exists but cannot be read gives an empty text, not the not-found message.
    return TextFile::readLines(path).value_or(QStringList()).join(QStringLiteral("\r\n"));
}

void ShowHelp(SecondaryWindow& windows, const QString& helpDir, const HelpTopic& topic)
{
    // An empty file name becomes an empty path, which is not a file, so the viewer shows the
    // not-found message.
    const QString text = LoadHelpText(topic.file.isEmpty() ? QString() : QDir(helpDir).filePath(topic.file));
    windows.showText(QStringLiteral("使用帮助---") + topic.caption, text, QSize(8300, 8600), QSize(8600, 9300));
}
