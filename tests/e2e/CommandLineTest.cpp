// The program's options on a console: help, version and a mistyped option are answered with no
// display at all (no window system is started for them), in Chinese.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Answer
{
    int exitCode = -1;
    QString out;
    QString err;
};

Answer runWithoutDisplay(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing that could reach a screen: without these a window system cannot start.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(CAPTIONDESK_BIN), args);
    process.waitForFinished(30000);
    Answer a;
    a.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    a.out = QString::fromUtf8(process.readAllStandardOutput());
    a.err = QString::fromUtf8(process.readAllStandardError());
    return a;
}

TEST(CommandLine, AnsweredWithoutADisplay)
{
    const struct
    {
        QStringList args;
        int exitCode;
        const char* inOut;
        const char* inErr;
    } cases[] = {
        {{"--help"}, 0, "--layout <full|shipped>", ""},
        {{"-h"}, 0, "显示这些选项的说明。", ""},
        {{"--version"}, 0, "captiondesk 0.", ""},
        {{"-v"}, 0, "captiondesk 0.", ""},
        {{"--no-such-option"}, 1, "", "未知选项"},
        {{"--port"}, 1, "", "缺少值"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Answer a = runWithoutDisplay(c.args);
        EXPECT_EQ(a.exitCode, c.exitCode) << a.err.toStdString();
        EXPECT_TRUE(a.out.contains(QString::fromUtf8(c.inOut))) << a.out.toStdString();
        EXPECT_TRUE(a.err.contains(QString::fromUtf8(c.inErr))) << a.err.toStdString();
    }
    // Every option is described in the operator's language.
    const QString help = runWithoutDisplay({"--help"}).out;
    for (const QString& line : help.split('\n')) {
        if (!line.trimmed().startsWith('-'))
            continue;
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]")))) << line.toStdString();
    }
}

} // namespace
