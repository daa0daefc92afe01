/*
 * Wires a ScheduleDriver to the rundown store and ItemCommands through hooks: the driver reads the
 * items, claims a run, submits it through ItemCommands or records a miss, and stores the time of
 * its last check.
 */
#include "ui/desk/DeskSchedule.h"

#include "store/RundownStore.h"
#include "ui/desk/ItemCommands.h"

DeskSchedule::DeskSchedule(RundownStore& store, ItemCommands& commands, const WallClock& clock,
                           std::function<void(const SendRecord&)> record, std::function<LinePlace()> place,
                           QObject* parent)
    : QObject(parent), m_store(store), m_commands(commands), m_clock(clock)
{
    ScheduleDriver::Hooks hooks;
    hooks.items = [this] {
        StoreResult<QList<RundownItem>> items = m_store.load();
        // A load error is logged and counts as an empty rundown, so nothing runs on that look.
        if (!items.ok())
            qWarning("schedule: %s", qPrintable(items.error().message));
        return items.ok() ? items.value() : QList<RundownItem>{};
    };
    hooks.run = [this](const RundownItem& item, const QDateTime& at) { m_commands.submitScheduled(item, at, m_clock); };
    hooks.missed = [record, place](const RundownItem& item, const QDateTime& at) { record(missedRun(item, at, place())); };
    hooks.claim = [this](qint64 id, const QDateTime& at) {
        const StoreResult<bool> claimed = m_store.claimScheduledRun(id, at);
        // A store error counts as claimed, so the run still goes ahead; otherwise the store's
        // answer decides.
        return !claimed.ok() || claimed.value();
    };
    hooks.checked = [this](const QDateTime& at) { m_store.setLastScheduleCheck(at); };
    m_driver = new ScheduleDriver(m_clock, std::move(hooks), this);
}

void DeskSchedule::start()
{
    const StoreResult<QDateTime> checked = m_store.lastScheduleCheck();
    // Without a stored check time the driver starts from a null QDateTime.
    m_driver->start(checked.ok() ? checked.value() : QDateTime());
}
