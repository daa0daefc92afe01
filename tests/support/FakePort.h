#pragma once

#include "link/CommErrorTable.h"
#include "link/SerialPort.h"

#include "ManualClock.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <map>

// A serial port on a test clock. Input arrives at scheduled times; waiting for it moves the clock,
// so a test of time-outs runs at once and never races the machine's real time. Writes can fail
// after a number of bytes, with an error of the caller's choice, or stall (the far end stops
// taking bytes).
class FakePort final : public SerialPort
{
public:
    // What the test sees and steers; shared by every port the factory makes.
    struct Line
    {
        explicit Line(ManualClock& c) : clock(c) {}
        ManualClock& clock;
        QByteArray written;
        std::multimap<qint64, QByteArray> scheduled; // bytes arriving at a time
        qint64 failAfterBytes = -1;                  // -1: never
        int failCode = CommError::PortMissing;
        bool stalled = false;
        int opens = 0;
        std::atomic<int> closes{0}; // a line thread closes while the window's thread looks
        // Called with every write: a device's answer can be scheduled from here.
        std::function<void(const QByteArray&)> onWrite;

        void deliver(qint64 afterMs, const QByteArray& bytes) { scheduled.emplace(clock.nowMs() + afterMs, bytes); }
    };

    explicit FakePort(Line& line) : m_line(line) {}

    int open(const QString&, int) override
    {
        ++m_line.opens;
        m_open = true;
        return CommError::None;
    }
    void close() override
    {
        if (m_open)
            ++m_line.closes;
        m_open = false;
    }
    bool isOpen() const override { return m_open; }

    qint64 write(const char* data, qint64 size, int timeoutMs) override
    {
        if (m_line.stalled) {
            m_line.clock.advance(timeoutMs);
            return 0;
        }
        qint64 n = size;
        if (m_line.failAfterBytes >= 0) {
            const qint64 room = m_line.failAfterBytes - m_line.written.size();
            if (room <= 0) {
                m_error = m_line.failCode;
                return -1;
            }
            n = std::min(n, room);
        }
        const QByteArray bytes(data, n);
        m_line.written.append(bytes);
        if (m_line.onWrite)
            m_line.onWrite(bytes);
        return n;
    }
    int outputPending() override { return 0; }
    void drain() override {}

    int inputCount() override
    {
        arrive(m_line.clock.nowMs());
        return int(m_input.size());
    }
    void discardInput() override
    {
        arrive(m_line.clock.nowMs());
        m_input.clear();
    }
    QByteArray takeInput() override
    {
        arrive(m_line.clock.nowMs());
        QByteArray bytes;
        bytes.swap(m_input);
        return bytes;
    }
    bool waitForInput(int timeoutMs) override
    {
        const qint64 deadline = m_line.clock.nowMs() + timeoutMs;
        if (!m_line.scheduled.empty() && m_line.scheduled.begin()->first <= deadline) {
            m_line.clock.advance(std::max<qint64>(0, m_line.scheduled.begin()->first - m_line.clock.nowMs()));
            arrive(m_line.clock.nowMs());
            return true;
        }
        m_line.clock.advance(timeoutMs);
        return false;
    }
    int lastError() const override { return m_error; }

private:
    void arrive(qint64 now)
    {
        while (!m_line.scheduled.empty() && m_line.scheduled.begin()->first <= now) {
            m_input.append(m_line.scheduled.begin()->second);
            m_line.scheduled.erase(m_line.scheduled.begin());
        }
    }

    Line& m_line;
    bool m_open = false;
    int m_error = 0;
    QByteArray m_input;
};
