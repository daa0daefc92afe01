#include "common/ProgramDirs.h"

#include "common/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

ProgramDirs ProgramDirs::resolve(const QString& home)
{
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return ProgramDirs(QDir(home).absolutePath());
    }
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(exeDir).isWritable())
        return ProgramDirs(exeDir);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return ProgramDirs(data);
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
    return QDir().mkpath(saveDir());
}

bool ProgramDirs::saveText(const QString& name, const QString& text) const
{
    return TextFile::write(saveFile(name), text);
}

std::optional<int> ProgramDirs::savedNumber(const QString& name) const
{
    const std::optional<QString> line = TextFile::readFirstLine(saveFile(name), TextFile::kSettingBytes);
    return line ? TextFile::parseWholeNumber(*line) : std::nullopt;
}

int ProgramDirs::removeStaleTemporaries() const
{
    // The address book lives in the program's folder, everything else in savefiles.
    return TextFile::removeStaleTemporaries(m_programDir) + TextFile::removeStaleTemporaries(saveDir());
}
