#pragma once

#include "sim/DeviceState.h"
#include "sim/FrameParser.h"
#include "sim/SimDevice.h"

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

namespace sim {

// Bytes a device puts on the line, due at a time on the caller's millisecond clock.
struct Transmission
{
    qint64 dueMs = 0;
    QByteArray bytes;
};

// The devices on one serial line and the parser that splits what they hear into frames.
// Pure: no threads and no clock of its own; the caller passes the time and the line speed
// with every chunk, and takes the answers and the log lines. Time only moves forward.
class SimLine
{
public:
    explicit SimLine(std::vector<DeviceConfig> devices = {DeviceConfig{}});

    // Bytes heard on the line at lineBaud bits per second, arriving at nowMs. Automatic closes that
    // ran out by nowMs take effect before the bytes are acted on.
    void receive(const QByteArray& bytes, int lineBaud, qint64 nowMs);

    // Time passing without bytes: every automatic close that runs out by nowMs closes its layer.
    void advance(qint64 nowMs);
    // When advance() next has something to do; nothing while no automatic close is running.
    std::optional<qint64> nextDeadlineMs() const;

    // The answers produced since the last call, in the order they are due.
    std::vector<Transmission> takeTransmissions();
    QStringList takeLog();

    void setFault(Fault fault, int lateMs = 0);
    void setDeviceFault(int index, Fault fault, int lateMs = 0);
    void setReportGapMs(int ms);
    void setStoreTimeMs(int ms);
    void setIdleTimeoutMs(int ms) { m_parser.setIdleTimeoutMs(ms); }

    int deviceCount() const { return int(m_members.size()); }
    std::vector<DeviceState> devices() const;
    DeviceState device(int index) const { return m_members.at(index).device.state(); }

private:
    struct Member
    {
        SimDevice device;
        Fault fault = Fault::None;
        int lateMs = 0;
    };

    void handle(const Frame& frame, int lineBaud, qint64 nowMs);
    bool listensAt(const Member& m, int lineBaud) const;

    std::vector<Member> m_members;
    FrameParser m_parser;
    int m_parserBaud = 0;
    std::vector<Transmission> m_out;
    QStringList m_log;
};

} // namespace sim
