/*
 * Starts the program binary in script mode inside a throwaway home folder and collects what it
 * prints. ScriptHome owns a temporary directory with a savefiles subfolder, where the raw-file
 * helpers read and write. Its run launches the binary with that home, feeds the whole script on
 * standard input and closes it so the program sees the end, then waits up to a minute. ScriptRun
 * keeps standard output as the transcript, along with standard error and the exit code, and
 * filters the transcript by line prefix.
 */
#pragma once

#include "FileBytes.h"
#include "PictureFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>


// Runs the real program in script mode, as an operator's automation would.
struct ScriptRun
{
    // Everything the program wrote to standard output; the tests match against its lines.
    QString transcript;
    QString errors;
    // Stays -1 unless the program ended with a normal exit.
    int exitCode = -1;

    // Empty lines are dropped, so a trailing newline adds no line.
    QStringList lines() const { return transcript.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QStringList linesStarting(const QString& prefix) const
    {
        // The prefix is escaped, so control names such as Combo7(2) match literally. It is also
        // anchored to the line start.
        return lines().filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)));
    }
};

class ScriptHome
{
public:
    // The savefiles folder exists before any run, so writeRaw works on a fresh home.
    ScriptHome() { QDir().mkpath(saveDir()); }

    QString path() const { return m_dir.path(); }
    QString saveDir() const { return m_dir.filePath(QStringLiteral("savefiles")); }
    QString saveFile(const QString& name) const { return saveDir() + QLatin1Char('/') + name; }

    void writeRaw(const QString& name, const QByteArray& bytes) const { writeFileBytes(saveFile(name), bytes); }
    QByteArray readRaw(const QString& name) const { return readFileBytes(saveFile(name)); }
    // A picture file in the home folder with every dot set (an all-black picture).
    QString blackPicture(const char* name, int width, int height) const
    {
        // Written at the top of the home folder, not in savefiles.
        return writeBlackPicture(m_dir.filePath(QLatin1String(name)), width, height);
    }

    // `launcher` runs the program through another one (setpriv to run it as another user).
    ScriptRun run(const QString& script, const QStringList& extraArgs = {}, const QStringList& launcher = {}) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run with no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        const QStringList args =
            QStringList{QStringLiteral("--home"), path(), QStringLiteral("--script"), QStringLiteral("-")} + extraArgs;
        if (launcher.isEmpty())
            process.start(QStringLiteral(CAPTIONDESK_BIN), args);
        else
            process.start(launcher.first(), launcher.mid(1) + QStringList{QStringLiteral(CAPTIONDESK_BIN)} + args);
        process.waitForStarted();
        process.write(script.toUtf8());
        // Closing standard input marks the end of the script for the program.
        process.closeWriteChannel();
        process.waitForFinished(60000);
        ScriptRun result;
        result.transcript = QString::fromUtf8(process.readAllStandardOutput());
        result.errors = QString::fromUtf8(process.readAllStandardError());
        // A crash gives -1, which keeps it apart from any normal exit code.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }

private:
    // QTemporaryDir removes the folder and its contents when the ScriptHome is destroyed.
    QTemporaryDir m_dir;
};
