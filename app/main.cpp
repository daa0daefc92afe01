// captiondesk: publishes captions to the caption overlay devices on a serial line.
#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "link/PortMap.h"
#include "sim/SimPty.h"
#include "ui/widgets/DialogPrompter.h"
#include "ui/widgets/QtChinese.h"
#include "ui/shell/Form1.h"
#include "ui/script/ScriptPrompter.h"
#include "ui/script/ScriptRunner.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QIcon>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

struct Options
{
    bool simulate = false;
    QString script;
    QString home;
    QStringList ports;
};

bool wantsScript(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--script") == 0)
            return true;
    return false;
}

std::optional<QStringList> readScript(const QString& path)
{
    QFile file;
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                    : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        return std::nullopt;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    // A script drives the window without a screen unless one is asked for.
    if (wantsScript(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("captiondesk"));
    QtChinese::install(app);
    // Every window, the secondary window included, carries it; the desktop finds it by this name.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/captiondesk.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("captiondesk"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Publishes captions to serial-line caption overlay devices."));
    parser.addHelpOption();
    const QCommandLineOption simulate(QStringLiteral("simulate"), QStringLiteral("Start a simulated device on COM1."));
    const QCommandLineOption script(QStringLiteral("script"), QStringLiteral("Run the actions of FILE (- = stdin)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Map a port-list entry to a device path."),
                                  QStringLiteral("COMn=DEVICE"));
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Keep settings and records in DIR."),
                                  QStringLiteral("DIR"));
    parser.addOptions({simulate, script, port, home});
    parser.process(app);

    const ProgramDirs dirs = ProgramDirs::resolve(parser.value(home));
    PortMap ports;
    ports.loadFile(dirs.saveFile(QStringLiteral("PORTS.TXT")));

    std::unique_ptr<sim::SimPty> simulator;
    if (parser.isSet(simulate)) {
        simulator = std::make_unique<sim::SimPty>();
        // Like a device at the end of a cable: a long download takes the time it takes on a line.
        simulator->setLineRate(true);
        QString error;
        if (!simulator->start(&error)) {
            std::fprintf(stderr, "captiondesk: cannot start the simulated device: %s\n", qPrintable(error));
            return 1;
        }
        simulator->setLogSink([](const QString& line) { std::fprintf(stderr, "sim: %s\n", qPrintable(line)); });
        ports.set(1, simulator->slavePath());
    }
    for (const QString& entry : parser.values(port)) {
        int com = 0;
        QString device;
        if (!PortMap::parseEntry(entry, &com, &device)) {
            std::fprintf(stderr, "captiondesk: --port takes COMn=DEVICE with n from 1 to 12, not '%s'\n",
                         qPrintable(entry));
            return 2;
        }
        ports.set(com, device);
    }

    SystemClock clock;
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);

    if (parser.isSet(script)) {
        const std::optional<QStringList> lines = readScript(parser.value(script));
        if (!lines) {
            std::fprintf(stderr, "captiondesk: cannot read the script %s\n", qPrintable(parser.value(script)));
            return 2;
        }
        ScriptPrompter prompter(out);
        Form1 form({prompter, clock, ports, dirs});
        form.load();
        ScriptRunner runner(form, prompter, out);
        return runner.run(*lines);
    }

    DialogPrompter prompter;
    Form1 form({prompter, clock, ports, dirs});
    form.load();
    return app.exec();
}
