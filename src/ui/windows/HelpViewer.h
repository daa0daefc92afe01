#pragma once

#include "ui/shell/WorkPanel.h"

#include <QString>

class ProgramDirs;
class SecondaryWindow;

// A help text and the topic its window names after "使用帮助---".
struct HelpTopic
{
    QString file; // in the help folder; empty: there is no text for what is shown
    QString caption;
};

// "帮助" on the top bar: by the panel the work area shows, and on the send panel by its send mode
// (its index and list text; -1 when none is chosen, which has no help text).
HelpTopic helpTopicFor(CurrentPanel panel, int sendMode, const QString& sendModeText);
HelpTopic addressBookHelp();
HelpTopic otherFunctionsHelp();

// The help folder: "help" in the program folder, else beside the executable (a build tree), else
// ../share/captiondesk/help from the executable (an installed program). The first that exists;
// the program folder's when none does.
QString helpDirectory(const QString& programDir, const QString& executableDir);
QString helpDirectory(const ProgramDirs& dirs);

// The file's lines joined by CR LF, without a line end after the last; "帮助文件未找到" when the
// file does not exist.
QString LoadHelpText(const QString& path);

// Shows the topic in the one viewer window (reused while it is open), 8600 x 9300 twips.
void ShowHelp(SecondaryWindow& windows, const QString& helpDir, const HelpTopic& topic);
