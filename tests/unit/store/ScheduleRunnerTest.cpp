/*
 * Tests checkSchedules, which takes the items, the last check time, the current UTC time and a
 * time zone, and returns runs that are due, runs that were missed, a count of misses not listed,
 * and how far it has checked. Desk acts like the running program between calls. It sets a manual
 * wall clock, checks, then writes each run back into the item's lastRun and stores checkedUpTo as
 * the next last check. Tests step that clock through ordinary minutes, jumps back and forward,
 * restarts and daylight-saving changes.
 */
#include "desk/ScheduleRunner.h"

#include "ManualWallClock.h"

#include <gtest/gtest.h>

namespace {

// Berlin is UTC+2 in summer, so local 20:00 is 18:00Z in these tests.
const QTimeZone kBerlin("Europe/Berlin");

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// The window covers the whole local day, so runs fall on every multiple of the step from local
// midnight.
Schedule everyMinutes(int minutes)
{
    Schedule schedule;
    schedule.kind = ScheduleKind::Interval;
    schedule.everyMinutes = minutes;
    schedule.from = QTime(0, 0);
    schedule.to = QTime(23, 59);
    return schedule;
}

Schedule dailyAt(QTime at)
{
    Schedule schedule;
    schedule.at = at;
    return schedule;
}

// Plays the program: checks the schedule by its wall clock, which the test sets and jumps, and
// keeps what it must keep between checks (the last check, each item's last run) as the program does.
class Desk
{
public:
    explicit Desk(QList<ScheduledItem> items) : m_items(std::move(items)) {}

    // lastRun only moves forward, and missed runs count as run too, so neither a due nor a missed
    // run can come back later. The last check takes checkedUpTo, which the last test shows never
    // goes back.
    ScheduleCheck checkAt(const QDateTime& now)
    {
        m_clock.set(now);
        ScheduleCheck check = checkSchedules(m_items, m_lastCheck, m_clock.nowUtc(), kBerlin);
        for (const ScheduleRun& run : check.due + check.missed) {
            for (ScheduledItem& item : m_items) {
                if (item.id == run.id && (!item.lastRun.isValid() || run.at > item.lastRun))
                    item.lastRun = run.at;
            }
        }
        m_lastCheck = check.checkedUpTo;
        sent += check.due;
        missed += check.missed;
        return check;
    }
    // Checks every `stepMs` of the wall clock from `from` to `to`.
    void runFromTo(const QDateTime& from, const QDateTime& to, int stepMs)
    {
        // Both ends are included: 18:00:00 to 18:10:00 in 1000 ms steps makes 601 checks.
        for (QDateTime now = from; now <= to; now = now.addMSecs(stepMs))
            checkAt(now);
    }
    // Stands in for a last check read back after a restart.
    void setLastCheck(const QDateTime& at) { m_lastCheck = at; }

    // sent and missed collect the runs of every check since the Desk was made.
    QList<ScheduleRun> sent;
    QList<ScheduleRun> missed;

private:
    QList<ScheduledItem> m_items;
    QDateTime m_lastCheck;
    // The clock starts invalid; checkAt sets it before every check.
    ManualWallClock m_clock{QDateTime()};
};

// Formats runs as id@ISO time so whole lists compare in one expectation.
QStringList times(const QList<ScheduleRun>& runs)
{
    QStringList out;
    for (const ScheduleRun& run : runs)
        out.append(QStringLiteral("%1@%2").arg(run.id).arg(run.at.toString(Qt::ISODate)));
    return out;
}

// Minutes 0 through 10 inclusive give 11 runs, each sent once although every minute is checked 60
// times.
TEST(ScheduleRunner, EveryMinuteOverTenMinutesSendsEachRunOnce)
{
    Desk desk({{7, everyMinutes(1), {}}});
    desk.runFromTo(utc("2026-06-10T18:00:00Z"), utc("2026-06-10T18:10:00Z"), 1000);
    QStringList expected;
    for (int minute = 0; minute <= 10; ++minute)
        expected.append(QStringLiteral("7@2026-06-10T18:%1:00Z").arg(minute, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(times(desk.sent), expected);
    EXPECT_TRUE(desk.missed.isEmpty());
}

TEST(ScheduleRunner, TwoItemsDueTogetherBothGo)
{
    // Local 20:00 is 18:00Z, which is also on the 30-minute grid, so one check sends both items.
    Desk desk({{1, dailyAt(QTime(20, 0)), {}}, {2, everyMinutes(30), {}}});
    desk.checkAt(utc("2026-06-10T17:59:50Z"));
    desk.checkAt(utc("2026-06-10T18:00:01Z"));
    EXPECT_EQ(times(desk.sent), QStringList({"1@2026-06-10T18:00:00Z", "2@2026-06-10T18:00:00Z"}));
}

// After the first pass the last check is 18:20Z. In the second pass the clock restarts at 17:20Z,
// so nothing up to 18:20Z runs again and only 18:30Z is new.
TEST(ScheduleRunner, ClockSetBackNeverRunsTwice)
{
    Desk desk({{1, dailyAt(QTime(20, 0)), {}}, {2, everyMinutes(15), {}}});
    desk.runFromTo(utc("2026-06-10T17:59:00Z"), utc("2026-06-10T18:20:00Z"), 10'000);
    ASSERT_EQ(times(desk.sent), QStringList({"1@2026-06-10T18:00:00Z", "2@2026-06-10T18:00:00Z",
                                             "2@2026-06-10T18:15:00Z"}));
    // The desktop's clock is set back an hour and runs through the same times again.
    desk.runFromTo(utc("2026-06-10T17:20:00Z"), utc("2026-06-10T18:40:00Z"), 10'000);
    EXPECT_EQ(times(desk.sent), QStringList({"1@2026-06-10T18:00:00Z", "2@2026-06-10T18:00:00Z",
                                             "2@2026-06-10T18:15:00Z", "2@2026-06-10T18:30:00Z"}));
    EXPECT_TRUE(desk.missed.isEmpty());
}

TEST(ScheduleRunner, ClockSetBackAcrossARestartStillNeverRunsTwice)
{
    // A new program start does not know the last check (or it was lost); the item's last run
    // still holds the run back.
    QList<ScheduledItem> items{{1, dailyAt(QTime(20, 0)), utc("2026-06-10T18:00:00Z")}};
    // With no last check, the first-check window still reaches 18:00Z, but lastRun equal to that
    // run holds it back.
    const ScheduleCheck check = checkSchedules(items, QDateTime(), utc("2026-06-10T18:00:20Z"), kBerlin);
    EXPECT_TRUE(check.due.isEmpty());
    EXPECT_TRUE(check.missed.isEmpty());
}

TEST(ScheduleRunner, ClockSetForwardReportsTheSkippedRunsAsMissed)
{
    Desk desk({{3, everyMinutes(15), {}}});
    desk.checkAt(utc("2026-06-10T08:00:30Z"));
    // Drops the 08:00 run so only the runs after the jump are compared.
    desk.sent.clear();
    // The next check sees the clock an hour on: 08:15 to 09:00 fell into the jump.
    desk.checkAt(utc("2026-06-10T09:00:30Z"));
    EXPECT_EQ(times(desk.missed), QStringList({"3@2026-06-10T08:15:00Z", "3@2026-06-10T08:30:00Z",
                                               "3@2026-06-10T08:45:00Z"}));
    EXPECT_EQ(times(desk.sent), QStringList({"3@2026-06-10T09:00:00Z"}));
}

TEST(ScheduleRunner, RunsWhileTheProgramWasClosedAreMissed)
{
    Desk desk({{1, dailyAt(QTime(20, 0)), {}}});
    desk.setLastCheck(utc("2026-06-09T16:00:00Z"));
    // The last check came before the previous day's 18:00Z run, which is missed. Today's run has
    // not come yet.
    desk.checkAt(utc("2026-06-10T07:00:00Z"));
    EXPECT_EQ(times(desk.missed), QStringList({"1@2026-06-09T18:00:00Z"}));
    EXPECT_TRUE(desk.sent.isEmpty());
}

struct LatenessCase
{
    const char* name;
    const char* now;
    bool due;
};

class RunLatenessTest : public ::testing::TestWithParam<LatenessCase>
{
};

// The run is at 18:00Z. It is due while now is at most exactly 60 s after it; one millisecond more
// makes it missed.
TEST_P(RunLatenessTest, AMinuteLateStillGoesLaterIsMissed)
{
    const LatenessCase& c = GetParam();
    const ScheduleCheck check = checkSchedules({{1, dailyAt(QTime(20, 0)), {}}}, utc("2026-06-10T17:59:00Z"),
                                               utc(c.now), kBerlin);
    EXPECT_EQ(check.due.size(), c.due ? 1 : 0);
    EXPECT_EQ(check.missed.size(), c.due ? 0 : 1);
}

const LatenessCase kLateness[] = {
    {"OnTime", "2026-06-10T18:00:00Z", true},
    {"ExactlyAMinute", "2026-06-10T18:01:00Z", true},
    {"AMinuteAndAMillisecond", "2026-06-10T18:01:00.001Z", false},
    {"AnHour", "2026-06-10T19:00:00Z", false},
};

INSTANTIATE_TEST_SUITE_P(Table, RunLatenessTest, ::testing::ValuesIn(kLateness),
                         [](const auto& info) { return std::string(info.param.name); });

// With no last check only the last minute counts: 30 s late is due, while 2 minutes late is
// neither due nor reported missed.
TEST(ScheduleRunner, FirstCheckEverOnlyTakesTheLastMinute)
{
    const QList<ScheduledItem> items{{1, dailyAt(QTime(20, 0)), {}}};
    EXPECT_EQ(checkSchedules(items, QDateTime(), utc("2026-06-10T18:00:30Z"), kBerlin).due.size(), 1);
    const ScheduleCheck later = checkSchedules(items, QDateTime(), utc("2026-06-10T18:02:00Z"), kBerlin);
    EXPECT_TRUE(later.due.isEmpty());
    EXPECT_TRUE(later.missed.isEmpty());
}

// The last check falls at local midnight. Three days of one run a minute gives 3 × 1440 = 4320
// runs. The latest, local midnight (22:00Z), is due, and the other 4319 are missed. Only
// kMaxMissesListed of those are listed, ending at 21:59Z, and the rest are counted.
TEST(ScheduleRunner, ALongClosedProgramListsTheLatestMissesAndCountsTheRest)
{
    const ScheduleCheck check = checkSchedules({{1, everyMinutes(1), {}}}, utc("2026-06-07T22:00:00Z"),
                                               utc("2026-06-10T22:00:30Z"), kBerlin);
    // 00:00 to 23:59 local, every minute: 1440 runs a day; three days after the last check.
    ASSERT_EQ(check.due.size(), 1);
    EXPECT_EQ(check.due.first().at, utc("2026-06-10T22:00:00Z"));
    EXPECT_EQ(check.missed.size(), kMaxMissesListed);
    EXPECT_EQ(check.missed.last().at, utc("2026-06-10T21:59:00Z"));
    EXPECT_EQ(check.missed.size() + check.missedNotListed, 3 * 1440 - 1);
}

// A now earlier than the last check leaves checkedUpTo at the last check; a later now moves it up
// to now.
TEST(ScheduleRunner, CheckedUpToNeverMovesBack)
{
    EXPECT_EQ(checkSchedules({}, utc("2026-06-10T18:00:00Z"), utc("2026-06-10T17:00:00Z"), kBerlin).checkedUpTo,
              utc("2026-06-10T18:00:00Z"));
    EXPECT_EQ(checkSchedules({}, utc("2026-06-10T18:00:00Z"), utc("2026-06-10T18:00:05Z"), kBerlin).checkedUpTo,
              utc("2026-06-10T18:00:05Z"));
}

// 02:30 local does not exist that night; the run falls at the jump, 01:00Z, and checks every 10 s
// send it once.
TEST(ScheduleRunner, SpringJumpRunGoesOnceOverTheNight)
{
    // 02:30 does not exist on 2026-03-29; a desk checking every 10 s through the night sends it once.
    Desk desk({{1, dailyAt(QTime(2, 30)), {}}});
    desk.runFromTo(utc("2026-03-28T23:00:00Z"), utc("2026-03-29T03:00:00Z"), 10'000);
    EXPECT_EQ(times(desk.sent), QStringList({"1@2026-03-29T01:00:00Z"}));
    EXPECT_TRUE(desk.missed.isEmpty());
}

// 02:30 local occurs at 00:30Z and again at 01:30Z; only the first is sent.
TEST(ScheduleRunner, AutumnRepeatedHourRunGoesOnce)
{
    Desk desk({{1, dailyAt(QTime(2, 30)), {}}});
    desk.runFromTo(utc("2026-10-24T22:00:00Z"), utc("2026-10-25T04:00:00Z"), 10'000);
    EXPECT_EQ(times(desk.sent), QStringList({"1@2026-10-25T00:30:00Z"}));
}

} // namespace
