// What a reply wait that runs into its time-out costs: it must sleep on the port, not spin.
#include "common/Clock.h"
#include "link/PortMap.h"
#include "link/SerialLink.h"

#include "PtyPair.h"
#include "RecordingPrompter.h"

#include <benchmark/benchmark.h>

#include <ctime>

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

} // namespace

BENCHMARK_MAIN();
