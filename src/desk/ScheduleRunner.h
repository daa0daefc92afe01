#pragma once

#include "desk/Schedule.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

// One scheduled rundown item as the runner sees it.
struct ScheduledItem
{
    qint64 id = 0;
    Schedule schedule;
    // The run the schedule last dealt with (sent or missed), UTC; invalid when none yet. Runs up to
    // it never come again, whatever the wall clock does.
    QDateTime lastRun;
};

struct ScheduleRun
{
    qint64 id = 0;
    QDateTime at; // the run's own instant, UTC

    bool operator==(const ScheduleRun&) const = default;
};

struct ScheduleCheck
{
    QList<ScheduleRun> due;     // send now, at most one an item
    QList<ScheduleRun> missed;  // record as missed, never send late; oldest first
    int missedNotListed = 0;    // older misses beyond the list's cap, counted only
    QDateTime checkedUpTo;      // the next check's lastCheck
};

// A run more than this late is missed: the operator expects it on time or not at all.
inline constexpr qint64 kRunLatenessMs = 60 * 1000;
// Misses listed an item per check; a program closed for a month on a one-minute schedule would
// otherwise list tens of thousands.
inline constexpr int kMaxMissesListed = 100;

// Which runs fell between the last check and now. `lastCheck` is the previous result's
// checkedUpTo (the last time the program looked, kept across a restart; invalid on the very first
// check, when only the last minute counts). A clock set back never repeats a run; a clock set
// forward lists the runs it jumped over as missed, as it does for a program that was closed.
ScheduleCheck checkSchedules(const QList<ScheduledItem>& items, const QDateTime& lastCheck, const QDateTime& now,
                             const QTimeZone& zone);
