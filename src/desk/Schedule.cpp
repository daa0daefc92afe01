#include "desk/Schedule.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
constexpr qint64 kMinuteMs = 60 * 1000;

qint64 offsetMsAt(const QTimeZone& zone, qint64 utcMs)
{
    return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC))) * 1000;
}

// The wall-clock time of an instant, as milliseconds of a clock that never jumps.
qint64 wallMsAt(const QTimeZone& zone, qint64 utcMs)
{
    return utcMs + offsetMsAt(zone, utcMs);
}

// The first wall-clock run of a day at or after `firstMinute`, and the ones after it, in minutes
// of the day.
struct DayRuns
{
    int minute;
    int step;
    int last;
};

DayRuns runsOfDay(const Schedule& schedule, int firstMinute)
{
    if (schedule.kind == ScheduleKind::AtTime) {
        const int at = schedule.at.msecsSinceStartOfDay() / int(kMinuteMs);
        return {at, 1, at};
    }
    const int from = schedule.from.msecsSinceStartOfDay() / int(kMinuteMs);
    const int step = schedule.everyMinutes;
    const int skipped = firstMinute > from ? (firstMinute - from) / step : 0;
    return {from + skipped * step, step, schedule.to.msecsSinceStartOfDay() / int(kMinuteMs)};
}

} // namespace

std::optional<QString> validateSchedule(const Schedule& schedule, const QDate& today)
{
    if (schedule.days.isEmpty())
        return QStringLiteral("请至少选择星期中的一天");
    if (schedule.kind == ScheduleKind::AtTime) {
        if (!schedule.at.isValid())
            return QStringLiteral("定时的时间无效");
    } else {
        if (schedule.everyMinutes <= 0)
            return QStringLiteral("间隔分钟数必须大于0");
        if (schedule.everyMinutes > kMaxIntervalMinutes)
            return QStringLiteral("间隔分钟数不能大于%1").arg(kMaxIntervalMinutes);
        if (!schedule.from.isValid() || !schedule.to.isValid())
            return QStringLiteral("定时的时间无效");
        if (schedule.from > schedule.to)
            return QStringLiteral("开始时间不能晚于结束时间");
    }
    if (schedule.until && (!schedule.until->isValid() || *schedule.until < today))
        return QStringLiteral("截止日期已经过去，这个定时不会再运行");
    return std::nullopt;
}

QDateTime wallClockInstant(const QDate& date, const QTime& time, const QTimeZone& zone)
{
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    // The offsets in force a day and a half either side cover the one transition a day can have.
    const std::array<qint64, 3> offsets{offsetMsAt(zone, wall - 36 * 3600 * 1000), offsetMsAt(zone, wall),
                                        offsetMsAt(zone, wall + 36 * 3600 * 1000)};
    std::optional<qint64> first;
    for (qint64 offset : offsets) {
        const qint64 utc = wall - offset;
        if (wallMsAt(zone, utc) == wall && (!first || utc < *first))
            first = utc;
    }
    if (first)
        return QDateTime::fromMSecsSinceEpoch(*first, Qt::UTC);

    // The day skips this time: find the jump, the first instant whose wall clock reads later.
    const auto [low, high] = std::minmax({wall - offsets[0], wall - offsets[2]});
    qint64 before = low;  // wall clock still earlier than `wall`
    qint64 after = high;  // wall clock already later
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        (wallMsAt(zone, middle) < wall ? before : after) = middle;
    }
    return QDateTime::fromMSecsSinceEpoch(after, Qt::UTC);
}

QDateTime nextRun(const Schedule& schedule, const QDateTime& after, const QTimeZone& zone)
{
    if (schedule.days.isEmpty() || (schedule.kind == ScheduleKind::Interval && schedule.everyMinutes <= 0))
        return QDateTime();
    const qint64 afterMs = after.toMSecsSinceEpoch();
    const QDateTime local = after.toTimeZone(zone);
    // Eight days reach every weekday once more whatever the first day is.
    for (int d = 0; d <= 8; ++d) {
        const QDate date = local.date().addDays(d);
        if (schedule.until && date > *schedule.until)
            return QDateTime();
        if (!schedule.days.has(date.dayOfWeek()))
            continue;
        // On the first day skip the runs well before `after` (two hours spare the DST shifts).
        const int firstMinute = d == 0 ? local.time().msecsSinceStartOfDay() / int(kMinuteMs) - 120 : 0;
        const DayRuns runs = runsOfDay(schedule, firstMinute);
        for (int minute = runs.minute; minute <= runs.last; minute += runs.step) {
            const QDateTime run = wallClockInstant(date, QTime(0, 0).addSecs(minute * 60), zone);
            if (run.toMSecsSinceEpoch() > afterMs)
                return run;
        }
    }
    return QDateTime();
}

QString describeSchedule(const Schedule& schedule)
{
    static const std::array<const char16_t*, 7> names{u"周一", u"周二", u"周三", u"周四", u"周五", u"周六", u"周日"};
    QString days;
    if (schedule.days == Weekdays::all()) {
        days = QStringLiteral("每天");
    } else {
        QStringList chosen;
        for (int day = 1; day <= 7; ++day) {
            if (schedule.days.has(day))
                chosen.append(QString::fromUtf16(names[size_t(day - 1)]));
        }
        days = chosen.join(QLatin1Char(' '));
    }
    QString text = schedule.kind == ScheduleKind::AtTime
                       ? QStringLiteral("%1 %2").arg(days, schedule.at.toString(QStringLiteral("HH:mm")))
                       : QStringLiteral("%1 %2-%3 每%4分钟")
                             .arg(days, schedule.from.toString(QStringLiteral("HH:mm")),
                                  schedule.to.toString(QStringLiteral("HH:mm")))
                             .arg(schedule.everyMinutes);
    if (schedule.until)
        text += QStringLiteral("，至%1").arg(schedule.until->toString(Qt::ISODate));
    return text;
}
