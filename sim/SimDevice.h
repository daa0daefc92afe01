#pragma once

#include "sim/DeviceState.h"
#include "sim/FrameParser.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace sim {

// One caption device: keeps the state the commands set and builds its answers. It knows nothing of
// faults, line speed or time beyond the gap inside its own caption report.
class SimDevice
{
public:
    struct Reply
    {
        int delayMs = 0; // after the frame has arrived
        QByteArray bytes;
    };

    explicit SimDevice(const DeviceConfig& config);

    // Acts on a frame that reaches this device and returns what it answers, in order.
    std::vector<Reply> apply(const Frame& frame);

    // The caption information reply: 3 header bytes, then n + 39 bytes.
    QByteArray captionReportHeader() const;
    QByteArray captionReportBlock() const;

    const DeviceState& state() const { return m_state; }
    DeviceState& state() { return m_state; }

    // The device sends the report's block this long after its header, so that the program has read
    // the header and started waiting for the block (it discards input that comes before).
    void setReportGapMs(int ms) { m_reportGapMs = ms; }

private:
    void applyDisplaySwitch(int code);
    void applyScrollText(const Frame& frame);
    std::vector<Reply> nudge(const Frame& frame);

    DeviceState m_state;
    int m_reportGapMs = 50;
};

} // namespace sim
