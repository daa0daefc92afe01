// How long the window's event loop goes without running while a command works on the line: a timer
// of the window ticks every 5 ms and the longest gap between two ticks is the stall. The commands
// are the long ones: a 58 KB static download at 9,600 baud, the font library, a caption report of
// 65 KB from a device behind a network server, and a connect to a server that drops connection
// requests. Goal: no stall over 50 ms.
#include "common/Clock.h"
#include "LineWait.h"
#include "common/ProgramDirs.h"
#include "content/FontLibrary.h"
#include "link/PortMap.h"
#include "sim/SimPty.h"
#include "ui/shell/Form1.h"
#include "ui/widgets/Controls.h"
#include "ui/windows/Form2.h"

#include "FileBytes.h"
#include "LoopbackListener.h"
#include "PictureFiles.h"
#include "RecordingPrompter.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// The window on a program folder of its own, and the longest gap of a 5 ms timer while `act` runs
// its command to the end.
struct Desk
{
    explicit Desk(const QString& device, const char* baudCode = "7") : dirs(home.path())
    {
        dirs.ensureSaveDir();
        writeFileBytes(dirs.saveFile(QStringLiteral("BTL.TXT")), baudCode);
        ports.set(1, device);
        form = std::make_unique<Form1>(Form1Services{prompter, clock, ports, dirs, WindowLayout::Full});
        form->load();
        Controls::choose(form->findChild<QComboBox*>(QStringLiteral("Combo1")), 1);
        waitForLinesIdle(form->lines());
    }
    template <typename T> T* find(const char* name) const { return form->findChild<T*>(QLatin1String(name)); }

    double longestStallMs(const std::function<void()>& act)
    {
        QElapsedTimer since;
        qint64 longest = 0;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longest = std::max(longest, since.restart());
        });
        since.start();
        probe.start();
        act();
        waitForLinesIdle(form->lines());
        probe.stop();
        return double(longest);
    }

    QTemporaryDir home;
    ProgramDirs dirs;
    RecordingPrompter prompter;
    SystemClock clock;
    PortMap ports;
    std::unique_ptr<Form1> form;
};

void report(benchmark::State& state, double stallMs)
{
    state.counters["longest_stall_ms"] = stallMs;
}

void BM_StaticDownload58KBAt9600(benchmark::State& state)
{
    sim::SimPty sim({sim::DeviceConfig{0, 0x21, 3}});
    sim.setLineRate(true);
    sim.start();
    Desk desk(sim.slavePath(), "3");
    desk.form->showPanel(CurrentPanel::StaticContent);
    const QString picture = writeBlackPicture(desk.home.filePath(QStringLiteral("big.png")), 832, 557);
    for (auto _ : state) {
        desk.prompter.picks << picture;
        report(state, desk.longestStallMs([&] { desk.find<QPushButton>("Command30")->click(); }));
    }
    if (desk.prompter.texts().value(0) != QStringLiteral("下载完成！"))
        state.SkipWithError("the download did not complete");
}
BENCHMARK(BM_StaticDownload58KBAt9600)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_FontLibrary(benchmark::State& state)
{
    sim::SimPty sim;
    sim.setLineRate(true);
    sim.start();
    Desk desk(sim.slavePath());
    const QString font = desk.home.filePath(QStringLiteral("font.bin"));
    writeFileBytes(font, QByteArray(kFontLibraryBytes, '\x33'));
    for (auto _ : state) {
        desk.prompter.picks << font;
        report(state, desk.longestStallMs([&] { desk.find<QPushButton>("Command18")->click(); }));
    }
    if (desk.prompter.texts().value(0) != QStringLiteral("下载完成"))
        state.SkipWithError("the download did not complete");
}
BENCHMARK(BM_FontLibrary)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A server on the loopback interface, with the connections that fill its queue when it stops
// accepting.
struct Server
{
    ~Server()
    {
        for (int f : fillers)
            ::close(f);
    }
    QString url() const { return listener.url("tcp"); }
    Listener listener{1};
    std::vector<int> fillers;
};

void BM_CaptionReport65KB(benchmark::State& state)
{
    Server server;
    // A device behind the server: the report's header, then 65,535 text bytes and the status
    // record, paced as 115,200 baud carries them.
    std::thread device([&server] {
        // The window's look at the port when it is chosen connects and leaves without a word.
        int peer = -1;
        for (;;) {
            peer = server.listener.accept(5000);
            char request[5];
            if (::recv(peer, request, sizeof request, MSG_WAITALL) == sizeof request)
                break;
            ::close(peer);
        }
        // The header on its own, as the devices send it, then the block.
        const QByteArray header = QByteArray::fromHex("FFFF00");
        ::send(peer, header.constData(), size_t(header.size()), MSG_NOSIGNAL);
        ::usleep(100 * 1000);
        const QByteArray reply = QByteArray(65535, 'A') + QByteArray(39, '\0');
        for (qsizetype at = 0; at < reply.size(); at += 1152) {
            ::send(peer, reply.constData() + at, size_t(std::min<qsizetype>(1152, reply.size() - at)), MSG_NOSIGNAL);
            ::usleep(100 * 1000);
        }
        ::usleep(200 * 1000);
        ::close(peer);
    });
    Desk desk(server.url());
    desk.find<QLineEdit>("Text1")->setText("5");
    for (auto _ : state) {
        report(state, desk.longestStallMs([&] {
            emit static_cast<ClickLabel*>(desk.find<QLabel>("Label2(8)"))->clicked();
        }));
    }
    device.join();
    if (!desk.form->form2() || !desk.form->form2()->isVisible())
        state.SkipWithError(("the report was not shown: " + desk.prompter.texts().join(QLatin1Char('|')).toStdString()).c_str());
}
BENCHMARK(BM_CaptionReport65KB)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ConnectToADeadServer(benchmark::State& state)
{
    Server server;
    // The queue of pending connections full: the kernel drops further requests.
    for (int i = 0; i < 8; ++i) {
        const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(server.listener.port());
        ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        server.fillers.push_back(f);
    }
    Desk desk(server.url());
    for (auto _ : state)
        report(state, desk.longestStallMs([&] { desk.find<QPushButton>("Command11(0)")->click(); }));
}
BENCHMARK(BM_ConnectToADeadServer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
