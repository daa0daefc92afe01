#pragma once

#include <QString>

// Where the program keeps its files: the program directory (address book, help texts) and its
// "savefiles" folder (settings and record files).
class ProgramDirs
{
public:
    // `home` from --home when given; otherwise the executable's folder, or the per-user data
    // folder when the executable's folder is not writable (an installed program).
    static ProgramDirs resolve(const QString& home = QString());
    explicit ProgramDirs(const QString& programDir) : m_programDir(programDir) {}

    QString programDir() const { return m_programDir; }
    QString saveDir() const;
    QString saveFile(const QString& name) const;
    QString programFile(const QString& name) const;
    // Creates savefiles when it is missing; false when it cannot.
    bool ensureSaveDir() const;
    // Replaces savefiles/<name> whole with `text` (code page 936); a failure is logged and false.
    bool saveText(const QString& name, const QString& text) const;

private:
    QString m_programDir;
};
