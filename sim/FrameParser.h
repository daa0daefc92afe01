#pragma once

#include "sim/DeviceState.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace sim {

// The static download (class 0x88 from the static panel) is the one command whose data block
// follows only after the device has acknowledged the parameter frame, so it arrives in two parts.
enum class FramePart
{
    Command,
    StaticParameters,
    StaticData,
};

// One command as heard on the line. Frames have no length field: the parser splits them into the
// fixed part (head), the queued addresses and whatever the class sends after them (tail: a
// parameter block, header and text, dot data, a check byte).
struct Frame
{
    quint8 target = 0;
    quint8 command = 0;
    FramePart part = FramePart::Command;
    QByteArray head;
    QByteArray queue;
    QByteArray tail;
    // False when a check byte, a repeated byte or a trailer does not match; devices ignore such a frame.
    bool checkOk = true;
    QString description;

    QByteArray bytes() const { return head + queue + tail; }
    int at(int i) const { return quint8(head.at(i)); }
    int word(int i) const { return at(i) * 256 + at(i + 1); }
    // The log line: "to FF  0x13 display switch code 12 (queue 3: 3 45 200)".
    QString logLine() const;
    // Whether the frame acts on the device with this address.
    bool reaches(quint8 address) const;
};

// Splits a byte stream into frames. Bytes arrive in any chunks; push them with the time they
// arrived and take events with next() until it returns nothing.
class FrameParser
{
public:
    struct Event
    {
        enum class Kind
        {
            FrameDone,
            Garbage, // bytes outside any frame, skipped while looking for 5A 5B
            Dropped, // an incomplete frame given up after an idle gap
        };
        Kind kind = Kind::FrameDone;
        Frame frame;
        QByteArray bytes;
        QString text; // the log line
    };

    void push(const QByteArray& bytes, qint64 nowMs);
    std::optional<Event> next();

    // After a static download's parameter frame was acknowledged: its data block, of the size the
    // frame gives, follows once the acknowledge has gone out at ackMs. Bytes that arrive before
    // ackMs, or after an idle gap, cannot be that block and are parsed as frames again.
    void expectStaticData(const Frame& parameters, qint64 ackMs);

    // Forget any incomplete frame (the line speed changed, garbage was heard).
    void reset(const QString& reason);

    bool hasPartial() const { return !m_buffer.isEmpty() || m_awaiting.has_value(); }
    void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = ms; }
    int idleTimeoutMs() const { return m_idleTimeoutMs; }

private:
    void drop(const QString& reason);

    QByteArray m_buffer;
    std::deque<Event> m_events;
    std::optional<Frame> m_awaiting;
    int m_awaitedSize = 0;
    qint64 m_ackMs = 0;
    qint64 m_lastActivityMs = 0;
    int m_idleTimeoutMs = 1000;
};

// The segments of a combined shortcut's body: FE 00 and a big-endian length, then that many text
// bytes; FE 01 00 and a message number. Nothing when the body does not divide into such segments.
std::optional<std::vector<ShortcutSegment>> parseShortcutBody(const QByteArray& body);

// Upper-case hex dump "5A 5B FF", shortened with "…" after maxBytes.
QString hexDump(const QByteArray& bytes, int maxBytes = 24);

} // namespace sim
