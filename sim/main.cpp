// captiondesk-sim: caption devices on a pseudo-terminal, for trying the program without hardware.
//   captiondesk-sim [--address N]... [--version V] [--baud CODE]
//                   [--silent|--late MS|--corrupt|--bad-check] [--answer-delay US] [--line-rate]
//                   [--monitor] [--ntsc] [--snapshot-dir DIR]
// Prints "pty PATH" first, then one line per frame heard, until SIGINT or SIGTERM. --monitor opens
// the virtual monitor of the first device; --snapshot-dir writes its picture as PNG files.

#include "sim/MonitorWindow.h"
#include "sim/SimPty.h"
#include "sim/SnapshotWriter.h"

#include "link/BaudCode.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

namespace {

constexpr const char* kUsage = "usage: captiondesk-sim [--address N]... [--version V] [--baud CODE] "
                                "[--silent|--late MS|--corrupt|--bad-check] [--answer-delay US] [--line-rate]\n"
                                "                       [--monitor] [--ntsc] [--snapshot-dir DIR]\n";

int usage(const char* message)
{
    std::fprintf(stderr, "captiondesk-sim: %s\n%s", message, kUsage);
    return 2;
}

// Decimal, or hexadecimal with 0x (a version is usually written as 0x21).
std::optional<int> number(const char* text, int low, int high)
{
    bool ok = false;
    const int value = QString::fromLocal8Bit(text).toInt(&ok, 0);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> addresses;
    int version = sim::DeviceConfig{}.version;
    int baudCode = kDefaultBaudCode;
    sim::Fault fault = sim::Fault::None;
    int lateMs = 0;
    std::optional<int> answerDelayUs;
    bool lineRate = false;
    bool monitor = false;
    preview::VideoStandard standard = preview::VideoStandard::Pal;
    QString snapshotDir;

    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::printf("%sSimulated caption devices behind a pseudo-terminal; prints its path, then every frame.\n"
                        "--monitor shows what the first device puts on the video (PAL, or NTSC with --ntsc);\n"
                        "--snapshot-dir DIR writes that picture to DIR as one PNG per change and a final one.\n",
                        kUsage);
            return 0;
        }
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--address") && hasValue) {
            const auto value = number(argv[++i], 0, 254);
            if (!value)
                return usage("--address takes 0..254");
            addresses.push_back(*value);
        } else if (arg == QLatin1String("--version") && hasValue) {
            const auto value = number(argv[++i], 0, 255);
            if (!value)
                return usage("--version takes 0..255 (0x21 or 33)");
            version = *value;
        } else if (arg == QLatin1String("--baud") && hasValue) {
            const auto value = number(argv[++i], 0, 7);
            if (!value)
                return usage("--baud takes a code 0..7 (1200..115200)");
            baudCode = *value;
        } else if (arg == QLatin1String("--silent")) {
            fault = sim::Fault::Silent;
        } else if (arg == QLatin1String("--late") && hasValue) {
            const auto value = number(argv[++i], 0, 600000);
            if (!value)
                return usage("--late takes milliseconds");
            fault = sim::Fault::Late;
            lateMs = *value;
        } else if (arg == QLatin1String("--answer-delay") && hasValue) {
            answerDelayUs = number(argv[++i], 0, 1000000);
            if (!answerDelayUs)
                return usage("--answer-delay takes microseconds");
        } else if (arg == QLatin1String("--corrupt")) {
            fault = sim::Fault::Corrupt;
        } else if (arg == QLatin1String("--bad-check")) {
            fault = sim::Fault::BadCheck;
        } else if (arg == QLatin1String("--line-rate")) {
            lineRate = true;
        } else if (arg == QLatin1String("--monitor")) {
            monitor = true;
        } else if (arg == QLatin1String("--ntsc")) {
            standard = preview::VideoStandard::Ntsc;
        } else if (arg == QLatin1String("--snapshot-dir") && hasValue) {
            snapshotDir = QString::fromLocal8Bit(argv[++i]);
        } else {
            return usage(qPrintable(QStringLiteral("unknown or incomplete option %1").arg(arg)));
        }
    }
    if (addresses.empty())
        addresses.push_back(0);

    std::vector<sim::DeviceConfig> devices;
    for (int address : addresses)
        devices.push_back(sim::DeviceConfig{quint8(address), quint8(version), baudCode});

    // Block the stopSignals before the simulator's thread exists, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The monitor needs a window system; snapshots alone draw without a screen.
    std::unique_ptr<QGuiApplication> app;
    if (monitor) {
        app = std::make_unique<QApplication>(argc, argv);
    } else if (!snapshotDir.isEmpty()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }

    // Declared before the device, so that the device's thread has stopped before they go.
    std::unique_ptr<sim::SnapshotWriter> snapshots;
    std::unique_ptr<sim::MonitorWindow> window;
    sim::SimPty pty(devices);
    if (!snapshotDir.isEmpty()) {
        snapshots = std::make_unique<sim::SnapshotWriter>(snapshotDir, standard);
        QString error;
        if (!snapshots->start(&error)) {
            std::fprintf(stderr, "captiondesk-sim: %s\n", qPrintable(error));
            return 1;
        }
    }
    if (monitor) {
        window = std::make_unique<sim::MonitorWindow>(
            [&pty]() -> std::optional<sim::DeviceState> { return pty.device(0); }, &sim::SimPty::clockMs);
        if (standard == preview::VideoStandard::Ntsc)
            window->setStandard(standard);
    }
    pty.setFault(fault, lateMs);
    if (answerDelayUs)
        pty.setAnswerDelayUs(*answerDelayUs);
    pty.setLineRate(lineRate);
    pty.setLogSink([&pty, w = window.get(), s = snapshots.get()](const QString& line) {
        std::fputs(line.toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        if (s)
            s->post(pty.device(0), sim::SimPty::clockMs());
        if (w)
            w->notifyChanged();
    });
    QString error;
    if (!pty.start(&error)) {
        std::fprintf(stderr, "captiondesk-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("pty %s\n", qPrintable(pty.slavePath()));
    std::fflush(stdout);

    if (app) {
        if (window)
            window->showAndRaise();
        // The signals stay blocked everywhere; one thread waits for them and ends the event loop,
        // as does closing the monitor window.
        std::thread waiter([&stopSignals] {
            int received = 0;
            sigwait(&stopSignals, &received);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
        app->exec();
        // Closing the window ends the program too: wake the waiter.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
    } else {
        int received = 0;
        sigwait(&stopSignals, &received);
    }
    pty.setLogSink({});
    pty.stop();
    if (snapshots)
        snapshots->finish(pty.device(0), sim::SimPty::clockMs());
    return 0;
}
