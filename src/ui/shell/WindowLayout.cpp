/*
 * Reads, writes and parses the window layout choice, which is kept as one number in a save file
 * and named by one of two words on the command line.
 */
#include "ui/shell/WindowLayout.h"

#include "common/ProgramDirs.h"
#include "common/TextFile.h"

#include <QString>

namespace {
const QString kLayoutFile = QStringLiteral("layout.txt");
}

WindowLayout readLayoutSetting(const ProgramDirs& dirs)
{
    const std::optional<QString> line = TextFile::readFirstLine(dirs.saveFile(kLayoutFile));
    // Only a first line that trims to "1" gives the shipped layout; a missing file, "0" or any
    // other text gives full.
    return line && line->trimmed() == QLatin1String("1") ? WindowLayout::Shipped : WindowLayout::Full;
}

void saveLayoutSetting(const ProgramDirs& dirs, WindowLayout layout)
{
    // Writes the enum's value, 0 or 1, which readLayoutSetting maps back.
    dirs.saveText(kLayoutFile, QString::number(int(layout)));
}

std::optional<WindowLayout> parseLayoutName(const char* name)
{
    const QString text = QString::fromLocal8Bit(name);
    if (text == QLatin1String("full"))
        return WindowLayout::Full;
    if (text == QLatin1String("shipped"))
        return WindowLayout::Shipped;
    return std::nullopt;
}
