// The network API's costs. A caption through the API against the same caption from the window, to
// a device that takes it at once: the median time each takes to the end of the command, and what
// the API adds (goal: under 5 ms). Then 1,000 status requests a second for three seconds, each on a
// connection of its own or on kept-alive ones, from 120 client addresses (under the ten a second
// each that the server allows): the CPU the server's thread spends (goal: under 5 % of a core).
#include "common/Clock.h"
#include "common/NotePrompter.h"
#include "common/ProgramDirs.h"
#include "engine/LineChoice.h"
#include "engine/Lines.h"
#include "link/PortMap.h"
#include "remote/RemoteDesk.h"
#include "remote/RemoteServer.h"
#include "sim/SimPty.h"
#include "ui/panels/remote/RemotePanel.h"
#include "LineWait.h"
#include "ui/shell/Form1.h"
#include "ui/widgets/Controls.h"

#include "HttpExchange.h"
#include "RecordingPrompter.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_CaptionApiOverWindow(benchmark::State& state)
{
    sim::SimPty sim;
    sim.start();
    QTemporaryDir home;
    ProgramDirs dirs(home.path());
    dirs.ensureSaveDir();
    PortMap ports;
    ports.set(1, sim.slavePath());
    RecordingPrompter prompter;
    SystemClock clock;
    Form1 form(Form1Services{prompter, clock, ports, dirs, WindowLayout::Full});
    form.load();
    Controls::choose(form.findChild<QComboBox*>(QStringLiteral("Combo1")), 1);
    waitForLinesIdle(form.lines());
    const QString tokenFile = home.filePath(QStringLiteral("token"));
    QFile token(tokenFile);
    token.open(QIODevice::WriteOnly);
    token.write("bench-token");
    token.close();
    form.remote().startServer(QStringLiteral("127.0.0.1:0"), tokenFile);
    const quint16 port = form.remote().server().port();
    auto* editor = form.findChild<QPlainTextEdit*>(QStringLiteral("RichTextBox1(0)"));
    auto* send = form.findChild<QPushButton*>(QStringLiteral("Command25(0)"));
    editor->setPlainText(QStringLiteral("祝小王生日快乐！"));
    const QByteArray request = HttpExchange::request("POST", "/api/v1/captions", "bench-token",
                                                     QStringLiteral(R"({"text": "祝小王生日快乐！"})").toUtf8());
    std::vector<double> window, api;
    quint32 client = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        send->click();
        waitForLinesIdle(form.lines());
        window.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        // A new client address each time: the bench measures the path, not the rate bound.
        const HttpReply reply = HttpExchange(port, INADDR_LOOPBACK + 1 + (client++ % 250)).send(request);
        api.push_back(t.nsecsElapsed() / 1e6);
        if (reply.status != 200)
            state.SkipWithError("the API refused the caption");
    }
    state.counters["window_median_ms"] = median(window);
    state.counters["api_median_ms"] = median(api);
    state.counters["added_median_ms"] = median(api) - median(window);
}
BENCHMARK(BM_CaptionApiOverWindow)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// One client connection kept open, request after request, as a monitoring system polls.
class KeptConnection
{
public:
    KeptConnection(quint16 port, quint32 from)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(from);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~KeptConnection() { ::close(m_fd); }
    // The answer's status; 0 when the connection failed.
    int ask(const QByteArray& request)
    {
        if (::send(m_fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
            return 0;
        QByteArray got;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return 0;
            got.append(buffer, n);
            const qsizetype end = got.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            HttpReply head;
            head.head = got.left(end);
            if (got.size() >= end + 4 + head.header("Content-Length").toLongLong())
                return got.mid(9, 3).toInt();
        }
    }

private:
    int m_fd = -1;
};

void BM_StatusThousandASecond(benchmark::State& state)
{
    const bool kept = state.range(0) == 1;
    sim::SimPty sim;
    sim.start();
    QTemporaryDir home;
    ProgramDirs dirs(home.path());
    PortMap ports;
    ports.set(1, sim.slavePath());
    NotePrompter prompter;
    SystemClock clock;
    Lines lines(ports, prompter, clock);
    LineChoice choice(ports, lines);
    RemoteDesk desk(lines, [&] { return choice.place(); }, nullptr, dirs, clock);
    RemoteServer server(desk, clock);
    server.start(QHostAddress::LocalHost, 0, "bench-token");
    const QByteArray request = HttpExchange::request("GET", "/api/v1/status", "bench-token");
    QByteArray keptRequest = request;
    keptRequest.replace("Connection: close\r\n", "");
    for (auto _ : state) {
        constexpr int kPerSecond = 1000, kSeconds = 3, kClients = 120;
        int answered = 0;
        QEventLoop loop;
        const double cpuBefore = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        std::thread clientThread([&] {
            // Four senders, each paced to a quarter of the rate.
            std::vector<std::thread> senders;
            std::atomic<int> ok{0};
            for (int s = 0; s < 4; ++s) {
                senders.emplace_back([&, s] {
                    std::vector<std::unique_ptr<KeptConnection>> connections;
                    if (kept) {
                        for (int c = s; c < kClients; c += 4)
                            connections.push_back(std::make_unique<KeptConnection>(server.port(), INADDR_LOOPBACK + 1 + quint32(c)));
                    }
                    const auto start = std::chrono::steady_clock::now();
                    for (int i = s; i < kPerSecond * kSeconds; i += 4) {
                        std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000LL / kPerSecond));
                        const int c = i % kClients;
                        const int status = kept ? connections[size_t(c / 4)]->ask(keptRequest)
                                                : HttpExchange(server.port(), INADDR_LOOPBACK + 1 + quint32(c)).exchange(request).status;
                        if (status == 200)
                            ++ok;
                    }
                });
            }
            for (std::thread& t : senders)
                t.join();
            answered = ok;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        clientThread.join();
        const double cpu = threadCpuMs() - cpuBefore;
        state.counters["answered_200"] = answered;
        state.counters["server_cpu_percent"] = 100.0 * cpu / double(wall.elapsed());
        state.counters["requests_per_second"] = answered * 1000.0 / double(wall.elapsed());
    }
}
// 0: a connection of its own for each request; 1: 120 clients each keeping its connection open.
BENCHMARK(BM_StatusThousandASecond)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
