// One frame of the virtual monitor with the largest static picture and a caption moving over its
// bar: at 25 frames a second the window must stay under a tenth of one core (4 ms a frame).

#include "preview/MonitorRenderer.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

sim::DeviceState busyDevice()
{
    sim::DeviceState s;
    // 864 x 560 dots of noise with an outline over a gray transparent background: the most work
    // the static layer can ask for.
    s.staticPicture.bytesPerRow = 108;
    s.staticPicture.height = 560;
    s.staticPicture.x = 0;
    s.staticPicture.y = 44;
    s.staticPicture.attribute = 9 + 32 * 1;
    s.staticPicture.dots.resize(108 * 560);
    QRandomGenerator random(7);
    for (char& c : s.staticPicture.dots)
        c = char(random.generate() & 0xFF);
    s.currentStatic = 1;
    s.staticShown = true;

    // 2000 characters, the longest caption, endless over a blue transparent bar.
    s.scroll.countCode = 26;
    s.scroll.background = 2;
    s.scroll.brightness = 0;
    const QByteArray codes = QByteArray::fromHex("C4E3BAC3D6D0CEC4BBB6D3ADB9E2C1D9");
    for (int i = 0; i < 250; ++i)
        s.scrollText += codes;
    s.scrollFont = 0;
    s.lastScrollOperation = 0x8000;
    s.scrollShown = true;
    return s;
}

void renderMovingFrame(benchmark::State& state)
{
    const sim::DeviceState device = busyDevice();
    preview::MonitorRenderer renderer;
    qint64 now = 3000;
    renderer.render(device, now); // glyphs and the static layer are drawn once
    for (auto _ : state) {
        now += 40;
        benchmark::DoNotOptimize(renderer.render(device, now).constBits());
    }
}
BENCHMARK(renderMovingFrame)->Unit(benchmark::kMillisecond);

// The first frame after new content: the static picture and the caption's glyphs are built anew.
void renderNewContent(benchmark::State& state)
{
    sim::DeviceState device = busyDevice();
    preview::MonitorRenderer renderer;
    qint64 now = 3000;
    for (auto _ : state) {
        device.staticPicture.dots[0] = char(device.staticPicture.dots[0] ^ 1);
        device.scrollText[1] = char(device.scrollText[1] == char(0xE3) ? 0xE4 : 0xE3);
        now += 40;
        benchmark::DoNotOptimize(renderer.render(device, now).constBits());
    }
}
BENCHMARK(renderNewContent)->Unit(benchmark::kMillisecond);

} // namespace
