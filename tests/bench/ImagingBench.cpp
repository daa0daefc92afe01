// Dot extraction against one plain copy of the same pixels: the packing must stay within a few
// copies of the canvas, since the window does not answer while it runs.

#include "imaging/DotMatrix.h"
#include "imaging/WorkCanvas.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QRandomGenerator>

#include <cstring>
#include <vector>

namespace {

// Grey noise around the threshold, so that every pixel's test matters.
WorkCanvas noiseCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = random.generate() | 0xFF000000u;
    }
    WorkCanvas canvas;
    canvas.setPicture(image);
    return canvas;
}

void copyPixels(benchmark::State& state, const WorkCanvas& canvas)
{
    const QImage& image = canvas.image();
    std::vector<uchar> target(size_t(image.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(target.data(), image.constBits(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * qint64(target.size()));
}

const WorkCanvas& largePicture()
{
    static const WorkCanvas canvas = noiseCanvas(864, 560);
    return canvas;
}

// 94 small cells: the longest strip a device stores.
const WorkCanvas& smallStrip()
{
    static const WorkCanvas canvas = noiseCanvas(94 * 32, 32);
    return canvas;
}

void BM_CopyLargePicture(benchmark::State& state)
{
    copyPixels(state, largePicture());
}

void BM_RowPackingLargePicture(benchmark::State& state)
{
    const WorkCanvas& canvas = largePicture();
    for (auto _ : state) {
        auto matrix = ExtractDots(canvas, DotThreshold::adjusted(0));
        benchmark::DoNotOptimize(matrix);
    }
    state.SetBytesProcessed(state.iterations() * canvas.image().sizeInBytes());
}

void BM_CopySmallStrip(benchmark::State& state)
{
    copyPixels(state, smallStrip());
}

void BM_CellPackingSmallStrip(benchmark::State& state)
{
    const WorkCanvas& canvas = smallStrip();
    for (auto _ : state) {
        auto matrix = ExtractCells(canvas, 32, DotThreshold());
        benchmark::DoNotOptimize(matrix);
    }
    state.SetBytesProcessed(state.iterations() * canvas.image().sizeInBytes());
}

BENCHMARK(BM_CopyLargePicture);
BENCHMARK(BM_RowPackingLargePicture);
BENCHMARK(BM_CopySmallStrip);
BENCHMARK(BM_CellPackingSmallStrip);

} // namespace

BENCHMARK_MAIN();
