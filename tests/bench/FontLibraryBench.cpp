// The whole font library download to a simulated device that acknowledges at once, over a
// pseudo-terminal: how close the total comes to the pauses the protocol itself prescribes.
#include "common/Clock.h"
#include "content/FontLibrary.h"
#include "link/PortMap.h"
#include "link/SerialLink.h"
#include "sim/SimPty.h"

#include "RecordingPrompter.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_FontLibraryDownload(benchmark::State& state)
{
    sim::SimPty device;
    // The simulated device answers with no delay, so the measured time is the link's own work plus
    // the protocol's pauses.
    device.setAnswerDelayUs(0);
    if (!device.start()) {
        state.SkipWithError("cannot start the simulated device");
        return;
    }
    PortMap ports;
    ports.set(1, device.slavePath());
    RecordingPrompter prompter;
    SystemClock clock;
    SerialLink link(ports, prompter, clock);
    link.setPortNumber(1);
    FontLibraryDownloader downloader(link, clock);
    // The payload is one repeated byte of the library's full length.
    const QByteArray library(kFontLibraryBytes, '\x33');

    double seconds = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const FontDownloadResult result = downloader.run(library);
        // Only the download itself is timed, so the link's setup stays out of the sum.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (result.end != FontDownloadEnd::Complete) {
            // Returning here leaves the ratio counter unset.
            state.SkipWithError("the download did not complete");
            return;
        }
    }
    // The mean seconds per run are divided by the total prescribed pause; a run averaging 1.1 s
    // against 1.0 s of pauses gives 1.1.
    const double prescribed = kFontBlocks * kFontBlockPauseMs / 1000.0;
    state.counters["ratio_to_51x20ms"] = seconds / runs / prescribed;
}
// Each run lasts about a second, so five real-time iterations are enough.
BENCHMARK(BM_FontLibraryDownload)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
