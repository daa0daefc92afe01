#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <optional>

// A set of days of the week (Qt::Monday 1 .. Qt::Sunday 7), kept as seven bits.
class Weekdays
{
public:
    static Weekdays all() { return Weekdays(0x7F); }
    static Weekdays none() { return Weekdays(0); }
    static Weekdays fromBits(int bits) { return Weekdays(quint8(bits & 0x7F)); }

    Weekdays with(int dayOfWeek) const { return Weekdays(quint8(m_bits | bit(dayOfWeek))); }
    Weekdays without(int dayOfWeek) const { return Weekdays(quint8(m_bits & ~bit(dayOfWeek))); }
    bool has(int dayOfWeek) const { return (m_bits & bit(dayOfWeek)) != 0; }
    bool isEmpty() const { return m_bits == 0; }
    int bits() const { return m_bits; }

    bool operator==(const Weekdays&) const = default;

private:
    explicit Weekdays(quint8 bits) : m_bits(bits) {}
    static quint8 bit(int dayOfWeek) { return dayOfWeek >= 1 && dayOfWeek <= 7 ? quint8(1u << (dayOfWeek - 1)) : 0; }

    quint8 m_bits = 0x7F;
};

enum class ScheduleKind {
    AtTime,   // once a day at a time of day
    Interval, // every N minutes from a start time to an end time
};

// When a rundown item runs on its own. Times are wall-clock times, to the minute, in the zone the
// caller names; a day that lacks the time (the spring DST jump) runs at the jump, a day that has it
// twice (the autumn one) runs at the first.
struct Schedule
{
    ScheduleKind kind = ScheduleKind::AtTime;
    Weekdays days = Weekdays::all();
    QTime at = QTime(20, 0);     // AtTime
    int everyMinutes = 30;       // Interval
    QTime from = QTime(8, 0);    // Interval: the first run of a day
    QTime to = QTime(22, 0);     // Interval: no run starts after this
    std::optional<QDate> until;  // the last day with runs, when the schedule ends

    bool operator==(const Schedule&) const = default;
};

inline constexpr int kMaxIntervalMinutes = 24 * 60;

// The operator's message for a schedule that cannot run as meant; nullopt when it is fine.
// `today` is the local date the schedule is entered on.
std::optional<QString> validateSchedule(const Schedule& schedule, const QDate& today);

// The first run strictly after `after`, as a UTC instant; invalid when the schedule has no more
// runs (past its until date, or no weekday chosen).
QDateTime nextRun(const Schedule& schedule, const QDateTime& after, const QTimeZone& zone);

// The instant a wall-clock time of a day names in a zone: the first of two (autumn), or the
// moment of the jump when the day skips the time (spring). In UTC.
QDateTime wallClockInstant(const QDate& date, const QTime& time, const QTimeZone& zone);

// The schedule in the operator's words, for the rundown's list ("周一 周三 20:00",
// "每天 08:00-22:00 每30分钟，至2026-12-31").
QString describeSchedule(const Schedule& schedule);
