#pragma once

#include "common/Clock.h"

#include <atomic>

// A clock that moves only when told, or by the pauses and waits of the code under test. The window's
// thread reads it while a line thread moves it.
class ManualClock final : public Clock
{
public:
    qint64 nowMs() const override { return m_now.load(); }
    void pause(int ms) override { m_now += ms > 0 ? ms : 0; }
    void advance(qint64 ms) { m_now += ms; }

private:
    std::atomic<qint64> m_now{1000};
};
