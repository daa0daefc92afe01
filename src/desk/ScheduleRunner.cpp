/*
 * For each scheduled item, steps nextRun forward from the later of the last check and the item's
 * own last run, up to now. The newest run found is due if it is at most kRunLatenessMs late; the
 * others are missed, oldest first, with a capped list and a count of the rest.
 */
#include "desk/ScheduleRunner.h"

ScheduleCheck checkSchedules(const QList<ScheduledItem>& items, const QDateTime& lastCheck, const QDateTime& now,
                             const QTimeZone& zone)
{
    ScheduleCheck check;
    const QDateTime floor = lastCheck.isValid() ? lastCheck : now.addMSecs(-kRunLatenessMs);
    // The mark never moves back, so a clock set back repeats no run.
    check.checkedUpTo = lastCheck.isValid() && lastCheck > now ? lastCheck : now;
    for (const ScheduledItem& item : items) {
        QDateTime from = floor;
        if (item.lastRun.isValid() && item.lastRun > from)
            from = item.lastRun;
        QList<ScheduleRun> runs;
        int dropped = 0;
        for (QDateTime run = nextRun(item.schedule, from, zone); run.isValid() && run <= now;
             run = nextRun(item.schedule, run, zone)) {
            runs.append({item.id, run.toUTC()});
            // One extra run is kept so that a full kMaxMissesListed still remain if the newest is
            // taken as due; otherwise the trim after the loop drops it.
            if (runs.size() > kMaxMissesListed + 1) {
                runs.removeFirst();
                ++dropped;
            }
        }
        if (runs.isEmpty())
            continue;
        // The latest run goes out when it is still on time; every other one is missed.
        if (runs.last().at.msecsTo(now) <= kRunLatenessMs)
            check.due.append(runs.takeLast());
        else if (runs.size() > kMaxMissesListed) {
            runs.removeFirst();
            ++dropped;
        }
        check.missed.append(runs);
        check.missedNotListed += dropped;
    }
    return check;
}
