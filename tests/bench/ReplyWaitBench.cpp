// What a reply wait that runs into its time-out costs: it must sleep on the port, not spin.
#include "common/Clock.h"
#include "link/PortHolders.h"
#include "link/PortMap.h"
#include "link/SerialLink.h"

#include "PtyPair.h"
#include "RecordingPrompter.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

double processCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double wallSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_ReplyWaitTimesOut(benchmark::State& state)
{
    PtyPair pty;
    PortMap ports;
    ports.set(1, pty.slavePath());
    RecordingPrompter prompter;
    SystemClock clock;
    SerialLink link(ports, prompter, clock);
    link.setPortNumber(1);
    if (!link.OpenPort()) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    const int timeoutMs = int(state.range(0));
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const double wall0 = wallSeconds();
        benchmark::DoNotOptimize(link.ReceiveReply(1, timeoutMs));
        cpu += processCpuSeconds() - cpu0;
        wall += wallSeconds() - wall0;
    }
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
    link.ClosePort();
}
BENCHMARK(BM_ReplyWaitTimesOut)->Arg(5550)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every open looks through /proc for programs holding the port without a lock; what that adds to a
// command depends on how many processes and open files the machine has.
void BM_PortHolderScan(benchmark::State& state)
{
    PtyPair pty;
    struct stat st{};
    ::stat(pty.slavePath().toLocal8Bit().constData(), &st);
    for (auto _ : state)
        benchmark::DoNotOptimize(otherPortHolders(st.st_rdev, ::getpid()));
}
BENCHMARK(BM_PortHolderScan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
