// One preview update for the largest static picture: from the picture as the dialog loaded it to
// the frame on screen. The picture's dots are extracted with the operator's options, the download's
// frame and data block are built, a simulated device hears them and the frame is drawn and scaled to
// the preview's view. Budget: one frame at 60 Hz (16 ms), with every extraction.

#include "content/StaticDownload.h"
#include "imaging/ImageUse.h"
#include "imaging/WorkCanvas.h"
#include "preview/DevicePreview.h"

#include <benchmark/benchmark.h>

#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

namespace {

// A photograph stand-in: soft gradients with grain, so that every dot is a close call.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double wave = 0.5 + 0.25 * std::sin(x / 37.0) + 0.25 * std::cos(y / 23.0);
            const int v = std::clamp(int(wave * 255) + int(random.bounded(40)) - 20, 0, 255);
            row[x] = qRgb(v, std::min(255, v + 10), std::max(0, v - 10));
        }
    }
    return image;
}

// 864 x 537: the widest picture with the most dots the static panel takes (464,000 pixels).
const QImage& largestPicture()
{
    static const QImage image = photo(864, 537);
    return image;
}

void update(benchmark::State& state, const QImage& picture, const PictureOptions& options)
{
    StaticDisplay at;
    at.x = 0;
    at.y = 44;
    at.background = 9; // a transparent background under outlined dots: the renderer's most work
    at.brightness = 1;
    preview::DevicePreview device;
    // The preview's view at the window's first size.
    QImage view(660, 520, QImage::Format_RGB32);
    qsizetype dots = 0;
    PictureOptions moved = options;
    for (auto _ : state) {
        // The operator nudges the threshold: new dots every update, nothing the renderer has drawn
        // before (sixteen levels apart for the ditherings).
        moved.thresholdAdjustment = moved.thresholdAdjustment == 0 ? 64 : 0;
        WorkCanvas canvas;
        canvas.setPicture(picture);
        const CommandWrites writes = staticPictureWrites(canvas, at, moved);
        if (!writes.ok()) {
            state.SkipWithError(qPrintable(writes.refusal));
            return;
        }
        dots = writes.writes.at(1).size();
        device.hear({}, writes.writes);
        const QImage& frame = device.frame(0);
        QPainter painter(&view);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), view.size()), frame);
        painter.end();
        benchmark::DoNotOptimize(view.constBits());
    }
    state.counters["block_bytes"] = double(dots);
}

PictureOptions with(Dithering dithering, bool invert = false, bool scale = false)
{
    PictureOptions options;
    options.dithering = dithering;
    options.invert = invert;
    options.scaleToFit = scale;
    return options;
}

void BM_PreviewThreshold(benchmark::State& state)
{
    update(state, largestPicture(), with(Dithering::None));
}
void BM_PreviewThresholdInverted(benchmark::State& state)
{
    update(state, largestPicture(), with(Dithering::None, true));
}
void BM_PreviewFloydSteinberg(benchmark::State& state)
{
    update(state, largestPicture(), with(Dithering::FloydSteinberg));
}
void BM_PreviewAtkinson(benchmark::State& state)
{
    update(state, largestPicture(), with(Dithering::Atkinson));
}
// An 864 x 560 picture is over the pixel limit: "缩放到合适大小" takes it to 846 x 548. The window
// keeps the scaled picture; this is the first update after the option was ticked, scaling included.
void BM_PreviewScaledToFit(benchmark::State& state)
{
    static const QImage large = photo(864, 560);
    update(state, large, with(Dithering::FloydSteinberg, false, true));
}

BENCHMARK(BM_PreviewThreshold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewThresholdInverted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewAtkinson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewScaledToFit)->Unit(benchmark::kMillisecond);

} // namespace
