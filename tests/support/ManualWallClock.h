#pragma once

#include "common/WallClock.h"

#include <atomic>

// A calendar clock the test sets and moves: forward, back, across a day.
class ManualWallClock final : public WallClock
{
public:
    explicit ManualWallClock(const QDateTime& start) : m_ms(start.toMSecsSinceEpoch()) {}
    QDateTime nowUtc() const override { return QDateTime::fromMSecsSinceEpoch(m_ms.load(), Qt::UTC); }
    void set(const QDateTime& at) { m_ms = at.toMSecsSinceEpoch(); }
    void advanceSecs(qint64 secs) { m_ms += secs * 1000; }

private:
    std::atomic<qint64> m_ms; // read by line threads
};
