#pragma once

#include "common/Clock.h"

// A clock that moves only when told, or by the pauses and waits of the code under test.
class ManualClock final : public Clock
{
public:
    qint64 nowMs() const override { return m_now; }
    void pause(int ms) override { m_now += ms > 0 ? ms : 0; }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now = 1000;
};
