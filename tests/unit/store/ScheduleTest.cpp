/*
 * Tests the pure schedule functions. nextRun gives the first run strictly after a UTC instant, or
 * an invalid time when there is none, and runsBetween chains it to list runs. wallClockInstant
 * maps a local date and time to UTC across daylight-saving changes. validateSchedule returns an
 * operator message or nothing, and describeSchedule returns the display text. Most of the cases
 * are parameter tables named by their first field.
 */
#include "desk/Schedule.h"

#include <gtest/gtest.h>

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Defaults to all days, so only tests of weekday choice pass days.
Schedule atTime(QTime at, Weekdays days = Weekdays::all())
{
    Schedule schedule;
    schedule.kind = ScheduleKind::AtTime;
    schedule.at = at;
    schedule.days = days;
    return schedule;
}

Schedule every(int minutes, QTime from, QTime to)
{
    Schedule schedule;
    schedule.kind = ScheduleKind::Interval;
    schedule.everyMinutes = minutes;
    schedule.from = from;
    schedule.to = to;
    return schedule;
}

// Every run in (after, until], in UTC text.
QStringList runsBetween(const Schedule& schedule, const char* after, const char* until)
{
    QStringList runs;
    // Each call starts from the previous run, and nextRun is strictly after its argument, so the
    // loop advances and stops at an invalid result or at the end.
    for (QDateTime run = nextRun(schedule, utc(after), kBerlin); run.isValid() && run <= utc(until);
         run = nextRun(schedule, run, kBerlin))
        runs.append(run.toString(Qt::ISODate));
    return runs;
}

struct NextRunCase
{
    const char* name;
    Schedule schedule;
    const char* after; // UTC
    const char* next;  // UTC; "" when none
};

class NextRunTest : public ::testing::TestWithParam<NextRunCase>
{
};

TEST_P(NextRunTest, FirstRunAfter)
{
    const NextRunCase& c = GetParam();
    const QDateTime next = nextRun(c.schedule, utc(c.after), kBerlin);
    // No run is shown as an empty string, to match the "" in the table.
    EXPECT_EQ(next.isValid() ? next.toString(Qt::ISODate).toStdString() : std::string(), c.next);
}

// Takes the schedule by value and sets its last day, so table rows can derive from atTime and
// every.
Schedule until(Schedule schedule, QDate day)
{
    schedule.until = day;
    return schedule;
}

// Berlin is UTC+2 in June (CEST), UTC+1 in January (CET).
const NextRunCase kNextRuns[] = {
    {"LaterToday", atTime(QTime(20, 0)), "2026-06-10T17:00:00Z", "2026-06-10T18:00:00Z"},
    {"AtTheRunItselfTakesTomorrow", atTime(QTime(20, 0)), "2026-06-10T18:00:00Z", "2026-06-11T18:00:00Z"},
    {"JustBefore", atTime(QTime(20, 0)), "2026-06-10T17:59:59.999Z", "2026-06-10T18:00:00Z"},
    {"WinterOffset", atTime(QTime(20, 0)), "2026-01-10T12:00:00Z", "2026-01-10T19:00:00Z"},
    // 2026-06-10 is a Wednesday.
    {"NextChosenWeekday", atTime(QTime(9, 0), Weekdays::none().with(Qt::Monday).with(Qt::Friday)),
     "2026-06-10T12:00:00Z", "2026-06-12T07:00:00Z"},
    {"WeekdayAWeekAway", atTime(QTime(9, 0), Weekdays::none().with(Qt::Wednesday)), "2026-06-10T12:00:00Z",
     "2026-06-17T07:00:00Z"},
    {"UntilDayStillRuns", until(atTime(QTime(20, 0)), QDate(2026, 6, 10)), "2026-06-10T12:00:00Z",
     "2026-06-10T18:00:00Z"},
    {"PastUntilNoMore", until(atTime(QTime(20, 0)), QDate(2026, 6, 10)), "2026-06-10T18:00:00Z", ""},
    {"NoWeekdayNeverRuns", atTime(QTime(20, 0), Weekdays::none()), "2026-06-10T12:00:00Z", ""},
    {"IntervalFirstOfDay", every(30, QTime(8, 0), QTime(22, 0)), "2026-06-10T04:00:00Z", "2026-06-10T06:00:00Z"},
    {"IntervalInTheMiddle", every(30, QTime(8, 0), QTime(22, 0)), "2026-06-10T06:10:00Z", "2026-06-10T06:30:00Z"},
    {"IntervalEndIsARun", every(30, QTime(8, 0), QTime(22, 0)), "2026-06-10T19:45:00Z", "2026-06-10T20:00:00Z"},
    {"IntervalAfterEndNextDay", every(30, QTime(8, 0), QTime(22, 0)), "2026-06-10T20:00:00Z",
     "2026-06-11T06:00:00Z"},
    {"IntervalStepPastEnd", every(45, QTime(8, 0), QTime(9, 0)), "2026-06-10T06:45:00Z", "2026-06-11T06:00:00Z"},
    {"IntervalZeroNeverRuns", every(0, QTime(8, 0), QTime(9, 0)), "2026-06-10T04:00:00Z", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, NextRunTest, ::testing::ValuesIn(kNextRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// 2026-03-29: Berlin's clocks jump from 02:00 CET to 03:00 CEST (01:00 UTC).
TEST(ScheduleDst, SpringRunInTheGapRunsOnceAtTheJump)
{
    // A normal 02:30 CET is 01:30Z. On the change day it runs once at the jump, 01:00Z, and the
    // next day 02:30 CEST is 00:30Z.
    EXPECT_EQ(runsBetween(atTime(QTime(2, 30)), "2026-03-28T00:00:00Z", "2026-03-31T00:00:00Z"),
              QStringList({"2026-03-28T01:30:00Z", "2026-03-29T01:00:00Z", "2026-03-30T00:30:00Z"}));
}

// 01:00 and 01:30 CET are 00:00Z and 00:30Z. The missing 02:00 and 02:30 merge with 03:00 CEST at
// 01:00Z, followed by 01:30Z and 02:00Z: five runs.
TEST(ScheduleDst, SpringIntervalCollapsesTheSkippedHour)
{
    // 02:00 and 02:30 do not exist; with 03:00 they are one run at the jump.
    EXPECT_EQ(runsBetween(every(30, QTime(1, 0), QTime(4, 0)), "2026-03-28T23:00:00Z", "2026-03-29T12:00:00Z"),
              QStringList({"2026-03-29T00:00:00Z", "2026-03-29T00:30:00Z", "2026-03-29T01:00:00Z",
                           "2026-03-29T01:30:00Z", "2026-03-29T02:00:00Z"}));
}

// 2026-10-25: Berlin's clocks go back from 03:00 CEST to 02:00 CET (01:00 UTC); 02:30 comes twice.
TEST(ScheduleDst, AutumnRunOnTheRepeatedHourRunsOnceAtTheFirst)
{
    EXPECT_EQ(runsBetween(atTime(QTime(2, 30)), "2026-10-24T00:00:00Z", "2026-10-27T00:00:00Z"),
              QStringList({"2026-10-24T00:30:00Z", "2026-10-25T00:30:00Z", "2026-10-26T01:30:00Z"}));
}

TEST(ScheduleDst, AutumnIntervalRunsEachWallTimeOnce)
{
    // 01:00 to 02:30 CEST give 23:00Z, 23:30Z, 00:00Z and 00:30Z. The repeated 02:00 and 02:30 CET
    // (01:00Z, 01:30Z) are skipped, and 03:00 to 04:00 CET give 02:00Z, 02:30Z and 03:00Z: seven
    // runs.
    EXPECT_EQ(runsBetween(every(30, QTime(1, 0), QTime(4, 0)), "2026-10-24T22:00:00Z", "2026-10-25T12:00:00Z"),
              QStringList({"2026-10-24T23:00:00Z", "2026-10-24T23:30:00Z", "2026-10-25T00:00:00Z",
                           "2026-10-25T00:30:00Z", "2026-10-25T02:00:00Z", "2026-10-25T02:30:00Z",
                           "2026-10-25T03:00:00Z"}));
}

// 01:40Z is 02:40 in the second, CET pass.
TEST(ScheduleDst, AfterTheFirstOfTheRepeatedHourNothingUntilTomorrow)
{
    // Asked during the second 02:30-02:59 (CET), the first one has been: no second run that day.
    EXPECT_EQ(nextRun(atTime(QTime(2, 30)), utc("2026-10-25T01:40:00Z"), kBerlin).toString(Qt::ISODate),
              QStringLiteral("2026-10-26T01:30:00Z"));
}

// 12:00 in summer is 10:00Z. An ambiguous 02:00 takes its first, CEST occurrence at 00:00Z. Any
// time in the missing 02:00 to 02:59, and 03:00 itself, maps to the jump at 01:00Z.
TEST(WallClockInstant, OrdinaryAmbiguousAndMissingTimes)
{
    EXPECT_EQ(wallClockInstant(QDate(2026, 6, 10), QTime(12, 0), kBerlin), utc("2026-06-10T10:00:00Z"));
    EXPECT_EQ(wallClockInstant(QDate(2026, 10, 25), QTime(2, 0), kBerlin), utc("2026-10-25T00:00:00Z"));
    EXPECT_EQ(wallClockInstant(QDate(2026, 3, 29), QTime(2, 0), kBerlin), utc("2026-03-29T01:00:00Z"));
    EXPECT_EQ(wallClockInstant(QDate(2026, 3, 29), QTime(2, 59), kBerlin), utc("2026-03-29T01:00:00Z"));
    EXPECT_EQ(wallClockInstant(QDate(2026, 3, 29), QTime(3, 0), kBerlin), utc("2026-03-29T01:00:00Z"));
}

struct ValidationCase
{
    const char* name;
    Schedule schedule;
    const char* message; // "" when valid
};

class ScheduleValidationTest : public ::testing::TestWithParam<ValidationCase>
{
};

TEST_P(ScheduleValidationTest, Message)
{
    const ValidationCase& c = GetParam();
    // A fixed today keeps the until checks from depending on the real date.
    const std::optional<QString> message = validateSchedule(c.schedule, QDate(2026, 6, 10));
    EXPECT_EQ(message.value_or(QString()).toStdString(), c.message);
}

// Limits shown here: an interval from 1 to 1440 minutes is valid, start equal to end is valid, and
// until equal to today is still valid. Each invalid row expects the single message for its fault.
const ValidationCase kValidations[] = {
    {"DailyAtTime", atTime(QTime(20, 0)), ""},
    {"IntervalOfOneMinute", every(1, QTime(0, 0), QTime(23, 59)), ""},
    {"StartEqualsEnd", every(30, QTime(8, 0), QTime(8, 0)), ""},
    {"UntilToday", until(atTime(QTime(20, 0)), QDate(2026, 6, 10)), ""},
    {"UntilYesterday", until(atTime(QTime(20, 0)), QDate(2026, 6, 9)), "截止日期已经过去，这个定时不会再运行"},
    {"IntervalZero", every(0, QTime(8, 0), QTime(9, 0)), "间隔分钟数必须大于0"},
    {"IntervalNegative", every(-5, QTime(8, 0), QTime(9, 0)), "间隔分钟数必须大于0"},
    {"IntervalOverADay", every(1441, QTime(8, 0), QTime(9, 0)), "间隔分钟数不能大于1440"},
    {"StartAfterEnd", every(30, QTime(22, 0), QTime(8, 0)), "开始时间不能晚于结束时间"},
    {"NoWeekday", atTime(QTime(20, 0), Weekdays::none()), "请至少选择星期中的一天"},
    {"InvalidTime", atTime(QTime()), "定时的时间无效"},
};

// Names come from the first field of each row.
INSTANTIATE_TEST_SUITE_P(Table, ScheduleValidationTest, ::testing::ValuesIn(kValidations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScheduleText, OperatorWords)
{
    // With all days the text starts with a single word for every day. Chosen days are listed
    // Monday to Sunday before a zero-padded time, and an interval shows its window, its step and
    // the until day.
    EXPECT_EQ(describeSchedule(atTime(QTime(20, 0))), QStringLiteral("每天 20:00"));
    EXPECT_EQ(describeSchedule(atTime(QTime(9, 5), Weekdays::none().with(Qt::Monday).with(Qt::Sunday))),
              QStringLiteral("周一 周日 09:05"));
    EXPECT_EQ(describeSchedule(until(every(30, QTime(8, 0), QTime(22, 0)), QDate(2026, 12, 31))),
              QStringLiteral("每天 08:00-22:00 每30分钟，至2026-12-31"));
}

} // namespace
