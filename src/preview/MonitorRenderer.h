#pragma once

#include "sim/DeviceState.h"

#include <QImage>
#include <QRect>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace preview {

// The picture a device puts on the video: one frame of it, drawn from the state its commands left
// (as the simulated device keeps it) and the device's clock. The virtual monitor and the preview
// both draw with it. It reads the stored bytes as the device does (dot rows,
// message cells, code page 936 text), so a wrong byte shows as a wrong picture.
//
// The raster, in the device's own coordinates (one image pixel = one dot of one line):
//   PAL   864 dots x 625 lines; the video's active picture is dots 0-767 of lines 44-619,
//   NTSC  864 dots x 525 lines; the active picture is dots 0-767 of lines 40-519.
// Lines count from the first line of the frame (the vertical blanking included: a scroll line
// of 590 on PAL, 490 on NTSC, leaves 35 lines for the caption); dots count from the left edge of
// the active line, 768 dots across it (square dots on PAL, the send panel's widest picture), and
// the line memory runs on for 96 dots into the horizontal blanking (the static panel's widest
// picture, 864). What lies outside the active picture is drawn under a dark veil; corner marks
// show the part of the active picture a television shows (3.5 % in from each side).
//
// The built-in fonts: large 48 x 48 dots, small 32 x 32 dots a full-width character (the cell of
// the static text and graphic short message sizes); single-byte characters take half a cell.
// Glyphs are WenQuanYi Zen Hei at 44 (large) or 28 (small) pixels, drawn without antialiasing
// into the cell, so every glyph is made of whole dots.
//
// Colours: dots at brightness 最亮 are (240, 240, 240), 较亮 (200, 200, 200), 较暗 (160, 160, 160),
// 最暗 (120, 120, 120); black pictures and outlines (16, 16, 16); yellow captions (240, 220, 0).
// Covering backgrounds: blue (0, 0, 160), green (0, 128, 0), gray (128, 128, 128), black
// (16, 16, 16). Transparent backgrounds A-D lay the same blue, green or gray over the video at
// 30, 45, 60 and 75 % opacity. Under every layer the active picture shows 75 % colour bars over a
// gray ramp, standing in for the incoming video.
enum class VideoStandard
{
    Pal,
    Ntsc,
};

struct Raster
{
    VideoStandard standard = VideoStandard::Pal;
    int dots = 864;
    int lines = 625;
    QRect active;
    QRect shown;
    int fieldsPerSecond = 50;
};

Raster rasterOf(VideoStandard standard);

class MonitorRenderer
{
public:
    explicit MonitorRenderer(VideoStandard standard = VideoStandard::Pal);
    ~MonitorRenderer();
    MonitorRenderer(const MonitorRenderer&) = delete;
    MonitorRenderer& operator=(const MonitorRenderer&) = delete;

    const Raster& raster() const;

    // The frame at nowMs, on the clock the device's frames arrived by. The image stays valid
    // until the next call.
    const QImage& render(const sim::DeviceState& state, qint64 nowMs);

    // Of the last render: whether the caption is moving (the picture changes every field), and
    // when the picture next changes by itself while nothing moves (a pause between scroll cycles
    // ends, a start-up picture's time runs out). Automatic closes are the device's own timers and
    // show in its state.
    bool moving() const;
    std::optional<qint64> nextChangeMs() const;
    // One line for the operator: what the frame shows ("静止图文 …, 滚动 …").
    QString summary() const;

    // The frame with no layer keyed on: the test picture, the veil and the marks.
    const QImage& emptyFrame() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace preview
