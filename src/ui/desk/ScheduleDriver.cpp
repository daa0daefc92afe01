/*
 * Each check gathers the rundown items that carry a schedule, asks checkSchedules which runs fell
 * between the last look and now in the given zone, and hands each run to the missed or run hook
 * only after claim accepts it. The new end of the look is then stored and passed to the checked
 * hook. start must come first, since it sets the last look and the zone that check reads.
 */
#include "ui/desk/ScheduleDriver.h"

#include "common/WallClock.h"

#include <QHash>

ScheduleDriver::ScheduleDriver(const WallClock& clock, Hooks hooks, QObject* parent)
    : QObject(parent), m_clock(clock), m_hooks(std::move(hooks))
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ScheduleDriver::check);
}

void ScheduleDriver::start(const QDateTime& lastCheck, const QTimeZone& zone)
{
    m_lastCheck = lastCheck;
    m_zone = zone;
    check();
    m_timer.start();
}

void ScheduleDriver::check()
{
    const QList<RundownItem> items = m_hooks.items();
    QList<ScheduledItem> scheduled;
    // Pointers into the local items list, so they are valid only for this call.
    QHash<qint64, const RundownItem*> byId;
    for (const RundownItem& item : items) {
        if (!item.schedule)
            continue;
        scheduled.append({item.id, *item.schedule, item.lastScheduledRun});
        byId.insert(item.id, &item);
    }
    const QDateTime now = m_clock.nowUtc();
    const ScheduleCheck result = checkSchedules(scheduled, m_lastCheck, now, m_zone);
    // Missed first: they are older than anything due now.
    for (const ScheduleRun& run : result.missed) {
        if (const RundownItem* item = byId.value(run.id); item && m_hooks.claim(run.id, run.at))
            m_hooks.missed(*item, run.at);
    }
    for (const ScheduleRun& run : result.due) {
        if (const RundownItem* item = byId.value(run.id); item && m_hooks.claim(run.id, run.at))
            m_hooks.run(*item, run.at);
    }
    if (result.checkedUpTo != m_lastCheck) {
        m_lastCheck = result.checkedUpTo;
        m_hooks.checked(m_lastCheck);
    }
}
