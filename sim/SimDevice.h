#pragma once

#include "sim/DeviceState.h"
#include "sim/FrameParser.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace sim {

enum class Layer
{
    Scroll,
    Static,
};

// One caption device: keeps the state the commands set and builds its answers. It knows nothing of
// faults or line speed; of time it knows only what the caller tells it: when a frame arrived (for
// its automatic close timers) and the gap inside its own caption report.
class SimDevice
{
public:
    struct Reply
    {
        int delayMs = 0; // after the frame has arrived
        QByteArray bytes;
    };

    // A layer the device closed by itself because its automatic close ran out.
    struct Closing
    {
        qint64 dueMs = 0;
        Layer layer = Layer::Scroll;
        int seconds = 0;
    };

    explicit SimDevice(const DeviceConfig& config);

    // Acts on a frame that reaches this device, arrived at nowMs, and returns what it answers, in order.
    std::vector<Reply> apply(const Frame& frame, qint64 nowMs = 0);

    // Closes every layer whose automatic close has run out by nowMs, oldest first.
    std::vector<Closing> advance(qint64 nowMs);
    // When the next automatic close runs out; nothing while none is running.
    std::optional<qint64> nextDeadlineMs() const;

    // The caption information reply: 3 header bytes, then n + 39 bytes.
    QByteArray captionReportHeader() const;
    QByteArray captionReportBlock() const;

    const DeviceState& state() const { return m_state; }
    DeviceState& state() { return m_state; }

    // The device sends the report's block this long after its header, so that the program has read
    // the header and started waiting for the block (it discards input that comes before).
    void setReportGapMs(int ms) { m_reportGapMs = ms; }
    // The device acknowledges a static download's data block this long after the block's last
    // byte has arrived: the time it takes to store the picture (0 unless told).
    void setStoreTimeMs(int ms) { m_storeTimeMs = ms; }

private:
    void applyDisplaySwitch(int code);
    void applyScrollText(const Frame& frame);
    void showOn(Layer layer);
    // One timer a layer: a new order for a layer replaces its running one, 0 seconds stops it.
    void orderClose(Layer layer, int seconds, qint64 nowMs);
    std::vector<Reply> nudge(const Frame& frame);

    struct Timer
    {
        qint64 dueMs = 0;
        int seconds = 0;
    };

    DeviceState m_state;
    std::array<std::optional<Timer>, 2> m_closeTimers; // indexed by Layer
    int m_reportGapMs = 50;
    int m_storeTimeMs = 0;
    qint64 m_nowMs = 0; // the arrival time of the frame being applied
};

} // namespace sim
