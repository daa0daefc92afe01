// captiondesk: publishes captions to the caption overlay devices on a serial line.
#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "link/PortMap.h"
#include "sim/MonitorWindow.h"
#include "sim/SimPty.h"
#include "sim/SnapshotWriter.h"
#include "ui/widgets/DialogPrompter.h"
#include "ui/widgets/QtChinese.h"
#include "ui/shell/Form1.h"
#include "ui/shell/WindowLayout.h"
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
    const QCommandLineOption layout(QStringLiteral("layout"),
                                    QStringLiteral("Arrange the window for this run: full (every function) or shipped."),
                                    QStringLiteral("full|shipped"));
    const QCommandLineOption monitor(QStringLiteral("monitor"),
                                     QStringLiteral("With --simulate: show what the simulated device puts on the video."));
    const QCommandLineOption snapshotDir(
        QStringLiteral("snapshot-dir"),
        QStringLiteral("With --simulate: write the simulated device's picture to DIR, one PNG per change."),
        QStringLiteral("DIR"));
    parser.addOptions({simulate, script, port, home, layout, monitor, snapshotDir});
    parser.process(app);
    if ((parser.isSet(monitor) || parser.isSet(snapshotDir)) && !parser.isSet(simulate)) {
        std::fprintf(stderr, "captiondesk: --monitor and --snapshot-dir show the simulated device; add --simulate\n");
        return 2;
    }

    const ProgramDirs dirs = ProgramDirs::resolve(parser.value(home));
    PortMap ports;
    ports.loadFile(dirs.saveFile(QStringLiteral("PORTS.TXT")));

    // The monitor and the snapshots are declared before the device, so that its thread, which
    // tells them of every change, has stopped before they go.
    std::unique_ptr<sim::SnapshotWriter> snapshots;
    std::unique_ptr<sim::MonitorWindow> monitorWindow;
    std::unique_ptr<sim::SimPty> simulator;
    if (parser.isSet(simulate)) {
        simulator = std::make_unique<sim::SimPty>();
        // Like a device at the end of a cable: a long download takes the time it takes on a line.
        simulator->setLineRate(true);
        if (parser.isSet(snapshotDir)) {
            snapshots = std::make_unique<sim::SnapshotWriter>(parser.value(snapshotDir));
            QString error;
            if (!snapshots->start(&error)) {
                std::fprintf(stderr, "captiondesk: %s\n", qPrintable(error));
                return 1;
            }
        }
        // The window "虚拟监视器" is there whenever a device is simulated; --monitor shows it at
        // start, and the main window may show it again through showAndRaise().
        if (!parser.isSet(script)) {
            sim::SimPty* device = simulator.get();
            monitorWindow = std::make_unique<sim::MonitorWindow>(
                [device]() -> std::optional<sim::DeviceState> { return device->device(0); }, &sim::SimPty::clockMs);
        }
        QString error;
        if (!simulator->start(&error)) {
            std::fprintf(stderr, "captiondesk: cannot start the simulated device: %s\n", qPrintable(error));
            return 1;
        }
        simulator->setLogSink([device = simulator.get(), w = monitorWindow.get(), s = snapshots.get()](const QString& line) {
            std::fprintf(stderr, "sim: %s\n", qPrintable(line));
            if (s)
                s->post(device->device(0), sim::SimPty::clockMs());
            if (w)
                w->notifyChanged();
        });
        ports.set(1, simulator->slavePath());
    }
    // The last picture, as the device shows it when the program ends.
    auto finishSnapshots = [&] {
        if (!snapshots)
            return;
        simulator->waitUntilAllRead(2000);
        simulator->setLogSink({});
        snapshots->finish(simulator->device(0), sim::SimPty::clockMs());
    };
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

    std::optional<WindowLayout> windowLayout;
    if (parser.isSet(layout)) {
        windowLayout = parseLayoutName(parser.value(layout).toLocal8Bit().constData());
        if (!windowLayout) {
            std::fprintf(stderr, "captiondesk: --layout takes full or shipped\n");
            return 2;
        }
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
        Form1 form({prompter, clock, ports, dirs, windowLayout});
        form.load();
        ScriptRunner runner(form, prompter, out);
        const int status = runner.run(*lines);
        finishSnapshots();
        return status;
    }

    DialogPrompter prompter;
    std::function<void()> showMonitor;
    if (monitorWindow)
        showMonitor = [w = monitorWindow.get()] { w->showAndRaise(); };
    Form1 form({prompter, clock, ports, dirs, windowLayout, showMonitor});
    form.load();
    if (monitorWindow && parser.isSet(monitor))
        monitorWindow->showAndRaise();
    const int status = app.exec();
    finishSnapshots();
    return status;
}
