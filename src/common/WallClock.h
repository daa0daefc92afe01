#pragma once

#include <QDateTime>

// The calendar clock: what time it is for the schedule and the history. Unlike Clock it can jump
// (the operator or the network sets the desktop's time); the schedule copes with that, and tests
// set it where they need it.
class WallClock
{
public:
    virtual ~WallClock() = default;
    virtual QDateTime nowUtc() const = 0;
};

class SystemWallClock final : public WallClock
{
public:
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc(); }
};
