#pragma once

#include "desk/ScheduleRunner.h"
#include "store/RundownItem.h"

#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

#include <functional>

class WallClock;

// Looks at the rundown's schedules once a second and runs what is due, through the same queue as
// the operator's clicks. A run whose time passed while the program was closed, the clock jumped
// or the line was busy is reported as missed and never sent late.
class ScheduleDriver : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<QList<RundownItem>()> items;
        // The run is due now: queue it. `at` is the run's own instant.
        std::function<void(const RundownItem& item, const QDateTime& at)> run;
        std::function<void(const RundownItem& item, const QDateTime& at)> missed;
        // Takes the run for this copy of the program before it is sent or recorded as missed; false
        // when another copy on the same database took it. Kept across a restart.
        std::function<bool(qint64 id, const QDateTime& at)> claim;
        // The time the schedule last looked, kept across a restart.
        std::function<void(const QDateTime& at)> checked;
    };

    ScheduleDriver(const WallClock& clock, Hooks hooks, QObject* parent = nullptr);

    // Starts looking; `lastCheck` is when the program last looked (invalid the very first time).
    void start(const QDateTime& lastCheck, const QTimeZone& zone = QTimeZone::systemTimeZone());
    void stop() { m_timer.stop(); }
    // One look now: what the timer does every second.
    void check();

private:
    const WallClock& m_clock;
    Hooks m_hooks;
    QTimer m_timer;
    QDateTime m_lastCheck;
    QTimeZone m_zone;
};
