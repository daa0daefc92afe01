/*
 * Routes the bytes heard on one simulated serial line to the devices on it, and collects their
 * answers and a text log. receive() first lets expired automatic closes run through advance(). It
 * then either feeds the bytes to the shared FrameParser or, when no device listens at the line
 * speed, logs them and resets the parser. Every finished frame goes to handle(), which offers it
 * to each addressed, listening device in address order and turns the replies into Transmissions,
 * altered by that member's fault. Answers and log lines pile up until the caller takes them with
 * takeTransmissions() and takeLog().
 */
#include "sim/SimLine.h"

#include "link/BaudCode.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace sim {

SimLine::SimLine(std::vector<DeviceConfig> devices)
{
    m_members.reserve(devices.size());
    for (const DeviceConfig& config : devices)
        m_members.push_back(Member{SimDevice(config)});
}

// A device hears the line only when its stored baud code is valid and names exactly lineBaud; an
// invalid code matches no speed at all.
bool SimLine::listensAt(const Member& m, int lineBaud) const
{
    const int code = m.device.state().baudCode;
    return isBaudCode(code) && kBaudRates[code] == lineBaud;
}

void SimLine::advance(qint64 nowMs)
{
    struct Closed
    {
        int address;
        SimDevice::Closing closing;
    };
    std::vector<Closed> closed;
    for (Member& m : m_members) {
        for (const SimDevice::Closing& c : m.device.advance(nowMs))
            closed.push_back({m.device.state().address, c});
    }
    // Closings from all devices are merged and ordered by due time, so the log reads in clock
    // order; for example, device 3 closing at 900 and device 1 at 400 log device 1 first. The sort
    // is stable, so equal times keep member order.
    std::stable_sort(closed.begin(), closed.end(),
                     [](const Closed& a, const Closed& b) { return a.closing.dueMs < b.closing.dueMs; });
    for (const Closed& c : closed)
        m_log << QStringLiteral("device %1: %2 layer closed after %3 s")
                     .arg(c.address)
                     .arg(c.closing.layer == Layer::Scroll ? QStringLiteral("scroll") : QStringLiteral("static"))
                     .arg(c.closing.seconds);
}

// Takes the earliest deadline over all members, skipping members with no running close; an empty
// result means no member has one.
std::optional<qint64> SimLine::nextDeadlineMs() const
{
    std::optional<qint64> next;
    for (const Member& m : m_members) {
        const std::optional<qint64> due = m.device.nextDeadlineMs();
        if (due && (!next || *due < *next))
            next = due;
    }
    return next;
}

void SimLine::receive(const QByteArray& bytes, int lineBaud, qint64 nowMs)
{
    // Runs even for an empty chunk, so receive() with no bytes acts as a plain clock tick.
    advance(nowMs);
    if (bytes.isEmpty())
        return;
    const bool anyListens =
        std::any_of(m_members.begin(), m_members.end(), [&](const Member& m) { return listensAt(m, lineBaud); });
    if (!anyListens) {
        // At a foreign speed every device hears only noise, which also spoils a frame in progress.
        QStringList rates;
        // Collects each distinct speed the members listen at, for the log line; a member with an
        // invalid code shows as ?.
        for (const Member& m : m_members) {
            const int code = m.device.state().baudCode;
            const QString rate = isBaudCode(code) ? QString::number(kBaudRates[code]) : QStringLiteral("?");
            if (!rates.contains(rate))
                rates << rate;
        }
        m_log << QStringLiteral("bytes at %1 baud ignored: %2 at %3")
                     .arg(lineBaud)
                     .arg(m_members.size() == 1 ? QStringLiteral("device listens") : QStringLiteral("devices listen"),
                          rates.join(QStringLiteral(", ")));
        m_parser.reset(QStringLiteral("line speed changed to %1").arg(lineBaud));
    } else {
        // A change between two heard speeds also drops a partial frame; m_parserBaud starts at 0,
        // so the first heard chunk resets the parser as well.
        if (lineBaud != m_parserBaud)
            m_parser.reset(QStringLiteral("line speed changed to %1").arg(lineBaud));
        m_parserBaud = lineBaud;
        m_parser.push(bytes, nowMs);
    }
    // Every queued parser event goes to the log; only finished frames go on to the devices.
    while (auto event = m_parser.next()) {
        m_log << event->text;
        if (event->kind == FrameParser::Event::Kind::FrameDone)
            handle(event->frame, lineBaud, nowMs);
    }
}

void SimLine::handle(const Frame& frame, int lineBaud, qint64 nowMs)
{
    // Several devices answering the same frame collide on a real bus; here their answers follow one
    // another in address order, which the program's exact-count read rejects just the same.
    std::vector<int> order(m_members.size());
    // Sorts indices rather than members, so m_members keeps its construction order; the stable
    // sort keeps that order among equal addresses.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_members[a].device.state().address < m_members[b].device.state().address;
    });

    // Earliest due time of an acknowledgement to a static parameters frame; the maximum value
    // means none was sent.
    qint64 firstAck = std::numeric_limits<qint64>::max();
    for (int index : order) {
        Member& m = m_members[index];
        const int address = m.device.state().address;
        if (!frame.reaches(quint8(address)))
            continue;
        // The frame is addressed to this device but sent at another speed: it is logged and
        // skipped, so the device neither changes state nor answers.
        if (!listensAt(m, lineBaud)) {
            m_log << QStringLiteral("  device %1 listens at %2 baud: frame not heard")
                         .arg(address)
                         .arg(kBaudRates[m.device.state().baudCode]);
            continue;
        }
        if (!frame.checkOk) {
            // The device drops the frame and leaves the program waiting for an answer that never comes.
            m_log << QStringLiteral("  device %1: check failed, frame ignored").arg(address);
        }
        for (const SimDevice::Reply& reply : m.device.apply(frame, nowMs)) {
            const QString hex = hexDump(reply.bytes);
            // A silent member has still had its state changed by apply(); only its replies are
            // withheld, and each one is logged.
            if (m.fault == Fault::Silent) {
                m_log << QStringLiteral("  device %1 is silent: %2 not sent").arg(address).arg(hex);
                continue;
            }
            // The due time is arrival plus the device's own delay, and a Late fault adds lateMs;
            // for example, arrival 1000, delay 50 and late 200 give 1250.
            Transmission t{nowMs + reply.delayMs, reply.bytes};
            QString note;
            if (m.fault == Fault::Late) {
                t.dueMs += m.lateMs;
                note = QStringLiteral(" (%1 ms late)").arg(m.lateMs);
            } else if (m.fault == Fault::Corrupt) {
                // Every byte is inverted; the original hex is kept for the note.
                for (char& c : t.bytes)
                    c = char(~quint8(c));
                note = QStringLiteral(" (corrupted from %1)").arg(hex);
            } else if (m.fault == Fault::BadCheck && !t.bytes.isEmpty()) {
                // Flips the lowest bit of the final byte only; an empty reply is left unchanged
                // and gets no note.
                t.bytes.back() = char(quint8(t.bytes.back()) ^ 0x01);
                note = QStringLiteral(" (last byte spoiled from %1)").arg(hex);
            }
            m_log << QStringLiteral("  reply from device %1: %2%3").arg(address).arg(hexDump(t.bytes), note);
            // Only a reply that stays intact counts as an acknowledgement; a Late reply still
            // counts, at its delayed time.
            if (frame.part == FramePart::StaticParameters && m.fault != Fault::Corrupt && m.fault != Fault::BadCheck)
                firstAck = std::min(firstAck, t.dueMs);
            m_out.push_back(t);
        }
    }
    // The parser is told to expect the static data block from the earliest acknowledgement on;
    // without an intact acknowledgement it is not told at all.
    if (firstAck != std::numeric_limits<qint64>::max())
        m_parser.expectStaticData(frame, firstAck);
}

std::vector<Transmission> SimLine::takeTransmissions()
{
    std::vector<Transmission> out;
    // Swapping hands over the buffer and empties it in one step; the sort then interleaves replies
    // from several frames and devices by due time, keeping the order of equal times.
    out.swap(m_out);
    std::stable_sort(out.begin(), out.end(),
                     [](const Transmission& a, const Transmission& b) { return a.dueMs < b.dueMs; });
    return out;
}

QStringList SimLine::takeLog()
{
    QStringList log;
    log.swap(m_log);
    return log;
}

void SimLine::setFault(Fault fault, int lateMs)
{
    for (int i = 0; i < deviceCount(); ++i)
        setDeviceFault(i, fault, lateMs);
}

void SimLine::setDeviceFault(int index, Fault fault, int lateMs)
{
    Member& m = m_members.at(index);
    m.fault = fault;
    // lateMs is kept only for a Late fault and is clamped at 0, so a negative value cannot move a
    // reply earlier.
    m.lateMs = fault == Fault::Late ? std::max(0, lateMs) : 0;
}

void SimLine::setStoreTimeMs(int ms)
{
    for (Member& m : m_members)
        m.device.setStoreTimeMs(ms);
}

void SimLine::setReportGapMs(int ms)
{
    for (Member& m : m_members)
        m.device.setReportGapMs(ms);
}

std::vector<DeviceState> SimLine::devices() const
{
    std::vector<DeviceState> states;
    for (const Member& m : m_members)
        states.push_back(m.device.state());
    return states;
}

} // namespace sim
