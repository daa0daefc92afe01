#pragma once

#include <QString>

#include <optional>

// Where the program keeps its files: the program directory (address book, help texts) and its
// "savefiles" folder (settings and record files).
class ProgramDirs
{
public:
    // `home` from --home when given; otherwise the executable's folder, or the per-user data
    // folder when the program is installed or its folder is not writable.
    static ProgramDirs resolve(const QString& home = QString());
    // The same for an executable in exeDir, with dataDir as the per-user data folder. An installed
    // program (exeDir/../share/captiondesk exists) keeps its files in dataDir even where its own
    // folder is writable (a prefix in the user's home).
    static ProgramDirs resolveFor(const QString& exeDir, const QString& home, const QString& dataDir);
    explicit ProgramDirs(const QString& programDir) : m_programDir(programDir) {}

    QString programDir() const { return m_programDir; }
    QString saveDir() const;
    QString saveFile(const QString& name) const;
    QString programFile(const QString& name) const;
    // Creates savefiles when it is missing; false when it cannot.
    bool ensureSaveDir() const;
    // Replaces savefiles/<name> whole with `text` (code page 936). False on failure, which the
    // operator is told of once a run (SaveFailures).
    bool saveText(const QString& name, const QString& text) const;
    // The number a single-value settings file holds (savefiles/<name>, its first line); nullopt
    // when the file is missing, is no small regular file or holds no whole number.
    std::optional<int> savedNumber(const QString& name) const;
    // Start-up: removes what saves killed in the middle left in the program's folders.
    int removeStaleTemporaries() const;

private:
    QString m_programDir;
};
