#pragma once

#include "common/WallClock.h"

// A calendar clock that stands where the test puts it and moves, or jumps, only when told.
class ManualWallClock final : public WallClock
{
public:
    explicit ManualWallClock(const QDateTime& now) : m_now(now.toUTC()) {}
    QDateTime nowUtc() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now.toUTC(); }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};
