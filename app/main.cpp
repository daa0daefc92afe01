// captiondesk: publishes captions to the caption overlay devices on a serial line.
#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "common/WallClock.h"
#include "imaging/WorkCanvas.h"
#include "store/RundownStore.h"
#include "ui/desk/DeskSchedule.h"
#include "ui/desk/ItemCommands.h"
#include "ui/shell/CommandGuard.h"
#include "link/PortMap.h"
#include "remote/HeadlessDesk.h"
#include "remote/RemoteToken.h"
#include "sim/MonitorWindow.h"
#include "sim/SimPty.h"
#include "sim/SnapshotWriter.h"
#include "ui/widgets/DialogPrompter.h"
#include "ui/widgets/QtChinese.h"
#include "ui/panels/remote/RemotePanel.h"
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

// The program's options, in the operator's language.
struct CommandLine
{
    QCommandLineParser parser;
    const QCommandLineOption simulate{QStringLiteral("simulate"), QStringLiteral("启动一台模拟设备，接在 COM1 上。")};
    const QCommandLineOption script{QStringLiteral("script"),
                                    QStringLiteral("按 FILE 中的动作逐行操作窗口（- 表示标准输入），并输出记录。"),
                                    QStringLiteral("FILE")};
    const QCommandLineOption port{QStringLiteral("port"),
                                  QStringLiteral("把串口列表中的 COMn 对应到设备 DEVICE（可重复）。"),
                                  QStringLiteral("COMn=DEVICE")};
    const QCommandLineOption home{QStringLiteral("home"), QStringLiteral("把设置和记录文件保存在 DIR 中。"),
                                  QStringLiteral("DIR")};
    const QCommandLineOption layout{QStringLiteral("layout"),
                                    QStringLiteral("本次运行的窗口布局：full（完整布局，显示全部功能）或 shipped（原始布局）。"),
                                    QStringLiteral("full|shipped")};
    const QCommandLineOption monitor{QStringLiteral("monitor"),
                                     QStringLiteral("与 --simulate 一起使用：显示模拟设备送到视频上的画面（虚拟监视器）。")};
    const QCommandLineOption snapshotDir{
        QStringLiteral("snapshot-dir"),
        QStringLiteral("与 --simulate 一起使用：把模拟设备的画面写入 DIR，每次变化一个 PNG 文件。"),
        QStringLiteral("DIR")};

    const QCommandLineOption remote{QStringLiteral("remote"),
                                    QStringLiteral("在 ADDRESS:PORT 上启动网络接口和观众留言页（例如 127.0.0.1:8750）。"),
                                    QStringLiteral("ADDRESS:PORT")};
    const QCommandLineOption remoteTokenFile{
        QStringLiteral("remote-token-file"),
        QStringLiteral("网络接口的访问令牌所在的文件（默认为设置文件夹中的 remote-token，没有时自动生成）。"),
        QStringLiteral("FILE")};
    const QCommandLineOption headless{QStringLiteral("headless"),
                                      QStringLiteral("不打开窗口、不需要显示器：只运行线路和网络接口（须同时给出 --remote）。")};

    // Qt's own help and version options describe themselves in English.
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示这些选项的说明。")};
    const QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("显示程序的版本。")};

    CommandLine()
    {
        parser.setApplicationDescription(QStringLiteral("把字幕发布到串口线路上的视频字幕叠加设备。"));
        parser.addOptions({help, version, simulate, script, port, home, layout, monitor, snapshotDir, remote,
                           remoteTokenFile, headless});
    }
};

void setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("captiondesk"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CAPTIONDESK_VERSION));
}

// The port a desk without a window sends on: the first one --port names, else the one the window
// last chose, else COM1.
int headlessPort(const QStringList& portEntries, const ProgramDirs& dirs)
{
    for (const QString& entry : portEntries) {
        int com = 0;
        QString device;
        if (PortMap::parseEntry(entry, &com, &device))
            return com;
    }
    const std::optional<int> saved = dirs.savedNumber(QStringLiteral("COM.TXT"));
    return saved && *saved > 0 ? *saved : 1;
}

// The line and the server with no window and no display, until SIGTERM.
int runHeadless(int argc, char** argv, CommandLine& options)
{
    QCoreApplication app(argc, argv);
    setIdentity();
    QCommandLineParser& parser = options.parser;
    parser.process(app);
    if (!parser.isSet(options.remote)) {
        std::fprintf(stderr, "captiondesk：--headless 需要 --remote 地址:端口\n");
        return 2;
    }
    const ProgramDirs dirs = ProgramDirs::resolve(parser.value(options.home));
    dirs.ensureSaveDir();
    PortMap ports;
    ports.loadFile(dirs.saveFile(QStringLiteral("PORTS.TXT")));
    for (const QString& entry : parser.values(options.port)) {
        int com = 0;
        QString device;
        if (!PortMap::parseEntry(entry, &com, &device)) {
            std::fprintf(stderr, "captiondesk：--port 的写法是 COMn=设备，n 为 1 到 12，而不是“%s”\n", qPrintable(entry));
            return 2;
        }
        ports.set(com, device);
    }
    QString tokenFile = parser.value(options.remoteTokenFile);
    QString error;
    if (tokenFile.isEmpty()) {
        tokenFile = RemotePanel::defaultTokenFile(dirs);
        if (!RemoteToken::ensure(tokenFile, &error)) {
            std::fprintf(stderr, "captiondesk：%s\n", qPrintable(error));
            return 1;
        }
    }
    SystemClock clock;
    HeadlessDesk desk(ports, dirs, clock, headlessPort(parser.values(options.port), dirs));
    desk.catchSignals();
    if (!desk.start(parser.value(options.remote), tokenFile, &error)) {
        std::fprintf(stderr, "captiondesk：%s\n", qPrintable(error));
        return 1;
    }
    // The rundown's schedule, as the window keeps it, on the same line as the server's commands.
    WorkCanvas canvas;
    CommandGuard guard(desk.lines(), [&desk] { return desk.choice().place(); });
    // A scheduled run that could not even be built never reaches the line: its row comes from here.
    QObject::connect(&guard, &CommandGuard::finished, &desk, [&desk](const CommandReport& report) {
        if (report.id == 0)
            desk.history().record(report);
    });
    ItemCommands commands(desk.prompter(), dirs, canvas, nullptr, guard);
    SystemWallClock wall;
    std::unique_ptr<RundownStore> rundown;
    std::unique_ptr<DeskSchedule> schedule;
    if (StoreDatabase* db = desk.history().database()) {
        rundown = std::make_unique<RundownStore>(*db);
        schedule = std::make_unique<DeskSchedule>(
            *rundown, commands, wall, [&desk](const SendRecord& missed) { desk.history().recordSend(missed); },
            [&desk] { return desk.choice().place(); });
        schedule->start();
        QObject::connect(&desk, &HeadlessDesk::stopped, schedule.get(), [&schedule] { schedule->driver().stop(); });
    }
    QObject::connect(&desk, &HeadlessDesk::stopped, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    CommandLine options;
    QCommandLineParser& parser = options.parser;
    // What only prints (help, version, a mistyped option) needs no window system: answered by a
    // core application, so it works on a console, over ssh, in a package's build.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        const bool parsed = parser.parse(arguments);
        if (!parsed || parser.isSet(options.help) || parser.isSet(options.version)) {
            QCoreApplication core(argc, argv);
            setIdentity();
            QtChinese::install(core);
            if (!parsed)
                parser.process(core); // says what is wrong and exits with 1
            if (parser.isSet(options.help))
                parser.showHelp(0);
            parser.showVersion();
        }
    }

    if (parser.isSet(options.headless))
        return runHeadless(argc, argv, options);

    // A script drives the window without a screen unless one is asked for.
    if (wantsScript(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    setIdentity();
    QtChinese::install(app);
    // Every window, the secondary window included, carries it; the desktop finds it by this name.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/captiondesk.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("captiondesk"));

    parser.process(app);
    const QCommandLineOption& simulate = options.simulate;
    const QCommandLineOption& script = options.script;
    const QCommandLineOption& port = options.port;
    const QCommandLineOption& home = options.home;
    const QCommandLineOption& layout = options.layout;
    const QCommandLineOption& monitor = options.monitor;
    const QCommandLineOption& snapshotDir = options.snapshotDir;
    if ((parser.isSet(monitor) || parser.isSet(snapshotDir)) && !parser.isSet(simulate)) {
        std::fprintf(stderr, "captiondesk：--monitor 和 --snapshot-dir 显示的是模拟设备的画面，请同时加上 --simulate\n");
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
                std::fprintf(stderr, "captiondesk：%s\n", qPrintable(error));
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
            std::fprintf(stderr, "captiondesk：无法启动模拟设备：%s\n", qPrintable(error));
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
            std::fprintf(stderr, "captiondesk：--port 的写法是 COMn=设备，n 为 1 到 12，而不是“%s”\n",
                         qPrintable(entry));
            return 2;
        }
        ports.set(com, device);
    }

    std::optional<WindowLayout> windowLayout;
    if (parser.isSet(layout)) {
        windowLayout = parseLayoutName(parser.value(layout).toLocal8Bit().constData());
        if (!windowLayout) {
            std::fprintf(stderr, "captiondesk：--layout 只能是 full 或 shipped\n");
            return 2;
        }
    }

    SystemClock clock;
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);

    if (parser.isSet(script)) {
        const std::optional<QStringList> lines = readScript(parser.value(script));
        if (!lines) {
            std::fprintf(stderr, "captiondesk：无法读取脚本 %s\n", qPrintable(parser.value(script)));
            return 2;
        }
        ScriptPrompter prompter(out);
        Form1 form({prompter, clock, ports, dirs, windowLayout});
        form.load();
        if (parser.isSet(options.remote))
            form.remote().startServer(parser.value(options.remote), parser.value(options.remoteTokenFile));
        ScriptRunner runner(form, prompter, out);
        int status = 0;
        QObject::connect(&runner, &ScriptRunner::finished, &app, [&app, &status](int result) {
            status = result;
            app.quit();
        });
        runner.start(*lines);
        // A `close` line ends the program as closing the window does; else the script's end does.
        app.exec();
        finishSnapshots();
        return status;
    }

    DialogPrompter prompter;
    std::function<void()> showMonitor;
    QWidget* mainWindow = nullptr;
    // Beside the main window, at a size its screen has room for.
    if (monitorWindow)
        showMonitor = [w = monitorWindow.get(), &mainWindow] { w->showBeside(mainWindow); };
    Form1 form({prompter, clock, ports, dirs, windowLayout, showMonitor});
    mainWindow = &form;
    prompter.setMainWindow(&form);
    form.load();
    if (parser.isSet(options.remote))
        form.remote().startServer(parser.value(options.remote), parser.value(options.remoteTokenFile));
    if (monitorWindow && parser.isSet(monitor))
        monitorWindow->showBeside(&form);
    const int status = app.exec();
    finishSnapshots();
    return status;
}
