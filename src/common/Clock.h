#pragma once

#include <QElapsedTimer>
#include <QThread>

// The millisecond clock and the fixed pauses the protocol prescribes between some writes.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    virtual void pause(int ms) = 0;
};

class SystemClock final : public Clock
{
public:
    SystemClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }
    void pause(int ms) override { QThread::msleep(ulong(ms > 0 ? ms : 0)); }

private:
    QElapsedTimer m_timer; // monotonic: a clock change on the desktop never shortens a wait
};
