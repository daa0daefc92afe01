/*
 * Chooses the program's folder once and builds every other path from it by joining strings:
 * savefiles below it, named files below either one. resolve() passes resolveFor() the executable's
 * folder and Qt's per-user AppDataLocation. resolveFor() takes --home first, then a writable exe
 * folder of a copy that is not installed, and otherwise the data folder, which it creates. Reads
 * and writes go through TextFile, so saves replace files whole and failures reach SaveFailures.
 */
#include "common/ProgramDirs.h"

#include "common/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

ProgramDirs ProgramDirs::resolve(const QString& home)
{
    return resolveFor(QCoreApplication::applicationDirPath(), home,
                      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

ProgramDirs ProgramDirs::resolveFor(const QString& exeDir, const QString& home, const QString& dataDir)
{
    // bin/ beside share/captiondesk/: the layout `cmake --install` makes, wherever the prefix is.
    const QString share = QDir::cleanPath(exeDir + QStringLiteral("/../share/captiondesk"));
    // For an exeDir of /opt/x/bin this checks /opt/x/share/captiondesk.
    const bool installed = QFileInfo(share).isDir();
    QString programDir;
    if (!home.isEmpty())
        programDir = QDir(home).absolutePath();
    else if (!installed && QFileInfo(exeDir).isWritable())
        programDir = exeDir;
    else
        programDir = dataDir; // shared by every installed copy of one user, never inside the prefix
    QDir().mkpath(programDir);
    return ProgramDirs(programDir);
}

QString ProgramDirs::saveDir() const
{
    return m_programDir + QStringLiteral("/savefiles");
}

QString ProgramDirs::saveFile(const QString& name) const
{
    return saveDir() + QLatin1Char('/') + name;
}

QString ProgramDirs::programFile(const QString& name) const
{
    return m_programDir + QLatin1Char('/') + name;
}

bool ProgramDirs::ensureSaveDir() const
{
    // mkpath also returns true when savefiles already exists.
    return QDir().mkpath(saveDir());
}

bool ProgramDirs::saveText(const QString& name, const QString& text) const
{
    return TextFile::write(saveFile(name), text);
}

std::optional<int> ProgramDirs::savedNumber(const QString& name) const
{
    const std::optional<QString> line = TextFile::readFirstLine(saveFile(name), TextFile::kSettingBytes);
    // An empty file gives an empty first line, which parseWholeNumber rejects, so the result is
    // nullopt.
    return line ? TextFile::parseWholeNumber(*line) : std::nullopt;
}

int ProgramDirs::removeStaleTemporaries() const
{
    // The address book lives in the program's folder, everything else in savefiles.
    return TextFile::removeStaleTemporaries(m_programDir) + TextFile::removeStaleTemporaries(saveDir());
}
