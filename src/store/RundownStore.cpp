/*
 * Keeps the rundown's items in the rundown_items table, and the last schedule check in
 * store_state, through one StoreDatabase connection. Each row carries a position. insert, move,
 * duplicate and remove each run in a StoreTransaction: they read the item's current position and
 * the row count, then call shift to open or close a gap. save and the two time setters are single
 * UPDATEs with no transaction, and they report NoSuchItem when no row matched. Times go in as
 * fixed-width UTC text and schedules as JSON, with NULL for an invalid time or no schedule; an
 * early error return leaves the transaction for its destructor to roll back.
 */
#include "store/RundownStore.h"

#include "store/SendRecord.h"
#include "store/StoreDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace {

// The store_state key whose single value setLastScheduleCheck overwrites and lastScheduleCheck
// reads.
const QString kLastCheckKey = QStringLiteral("schedule.lastCheck");

// An invalid time becomes a null string-typed QVariant, so the column gets NULL; timeOf turns that
// NULL back into an invalid QDateTime.
QVariant timeValue(const QDateTime& at)
{
    return at.isValid() ? QVariant(historyTimeText(at)) : QVariant(QMetaType::fromType<QString>());
}

// The reverse of timeValue: NULL gives an invalid QDateTime, and anything else is parsed as
// history time text.
QDateTime timeOf(const QVariant& value)
{
    return value.isNull() ? QDateTime() : historyTimeFromText(value.toString());
}

// No schedule is stored as NULL; load parses column 5 only when it is non-null, so the item's
// schedule stays empty on the way back.
QVariant scheduleValue(const std::optional<Schedule>& schedule)
{
    return schedule ? QVariant(scheduleToJson(*schedule)) : QVariant(QMetaType::fromType<QString>());
}

} // namespace

RundownStore::RundownStore(StoreDatabase& db) : m_db(db) {}

// Built without a driver error, so detail is empty: the statement ran, but no row had that id.
StoreError RundownStore::noSuchItem() const
{
    return {StoreFault::NoSuchItem, QStringLiteral("节目单中已没有这一项（可能已被另一个程序删除）"), QString()};
}

// Ordering by id after position keeps a fixed order even if two rows ever share a position.
StoreResult<QList<RundownItem>> RundownStore::load()
{
    QSqlQuery query;
    const StoreResult<void> done =
        m_db.run(query, QStringLiteral("SELECT id, label, kind, target, inputs, schedule, last_taken, "
                                       "last_scheduled_run FROM rundown_items ORDER BY position, id"));
    if (!done.ok())
        return done.error();
    QList<RundownItem> items;
    int position = 0;
    while (query.next()) {
        // A kind or target this build cannot parse gives nullopt, and the row is skipped below.
        const std::optional<RundownKind> kind = rundownKindFromKey(query.value(2).toString());
        const std::optional<RundownTarget> target = targetFromJson(query.value(3).toString());
        // Another copy's position, even of an item left out, still counts for the order.
        const int at = position++;
        // Because the counter advanced before this skip, rows A, X (unknown kind) and C give A
        // position 0 and C position 2, not 1.
        if (!kind || !target)
            continue;
        RundownItem item;
        item.id = query.value(0).toLongLong();
        item.position = at;
        item.label = query.value(1).toString();
        item.kind = *kind;
        item.target = *target;
        item.inputs = inputsFromJson(query.value(4).toString());
        if (!query.value(5).isNull())
            item.schedule = scheduleFromJson(query.value(5).toString());
        item.lastTaken = timeOf(query.value(6));
        item.lastScheduledRun = timeOf(query.value(7));
        items.append(item);
    }
    // next() returns false both at the end of the rows and on a read failure; only lastError tells
    // them apart.
    if (query.lastError().isValid())
        return m_db.errorOf(query);
    return items;
}

// Counts every row, including ones load leaves out, so insert and move clamp against the stored
// positions.
StoreResult<int> RundownStore::count()
{
    QSqlQuery query;
    const StoreResult<void> done = m_db.run(query, QStringLiteral("SELECT count(*) FROM rundown_items"));
    if (!done.ok())
        return done.error();
    // count(*) always yields one row, so no row here means the query itself failed.
    if (!query.next())
        return m_db.errorOf(query);
    return query.value(0).toInt();
}

// The stored position, not load's index among the returned items; NoSuchItem when the id has no
// row.
StoreResult<int> RundownStore::positionOf(qint64 id)
{
    QSqlQuery query;
    const StoreResult<void> done =
        m_db.run(query, QStringLiteral("SELECT position FROM rundown_items WHERE id = ?"), {id});
    if (!done.ok())
        return done.error();
    if (!query.next())
        return noSuchItem();
    return query.value(0).toInt();
}

// Adds `by` to every position in [from, to], both ends inclusive; callers pass INT_MAX as `to` to
// mean through the end.
StoreResult<void> RundownStore::shift(int from, int to, int by)
{
    QSqlQuery query;
    return m_db.run(query,
                    QStringLiteral("UPDATE rundown_items SET position = position + ? WHERE position >= ? AND position <= ?"),
                    {by, from, to});
}

// Opens a gap by moving every row at or after `position` up one, then fills it, so this must run
// inside the caller's transaction.
StoreResult<qint64> RundownStore::insertRow(const RundownItem& item, int position)
{
    if (StoreResult<void> moved = shift(position, INT_MAX, 1); !moved.ok())
        return moved.error();
    QSqlQuery query;
    const StoreResult<void> done = m_db.run(
        query,
        QStringLiteral("INSERT INTO rundown_items (position, label, kind, target, inputs, schedule, last_taken, "
                       "last_scheduled_run) VALUES (?,?,?,?,?,?,?,?)"),
        {position, storedText(item.label), rundownKindKey(item.kind), targetToJson(item.target), inputsToJson(item.inputs),
         scheduleValue(item.schedule), timeValue(item.lastTaken), timeValue(item.lastScheduledRun)});
    if (!done.ok())
        return done.error();
    return query.lastInsertId().toLongLong();
}

// Both the shift and the insert happen under one write lock, so another copy cannot change the
// count between them.
StoreResult<qint64> RundownStore::insert(const RundownItem& item, int position)
{
    StoreTransaction transaction(m_db);
    if (StoreResult<void> begun = transaction.begin(); !begun.ok())
        return begun.error();
    const StoreResult<int> items = count();
    if (!items.ok())
        return items.error();
    // A negative position, or one past the count, becomes the end: with 5 items, position 9 or -1
    // gives 5, and position 5 also appends.
    const StoreResult<qint64> id = insertRow(item, position < 0 || position > items.value() ? items.value() : position);
    // The transaction is still open, so leaving here rolls back the shift that insertRow already
    // made.
    if (!id.ok())
        return id;
    if (StoreResult<void> committed = transaction.commit(); !committed.ok())
        return committed.error();
    return id;
}

// Position is not in the SET list, so saving never reorders the rundown; the row is matched by
// item.id alone.
StoreResult<void> RundownStore::save(const RundownItem& item)
{
    QSqlQuery query;
    const StoreResult<void> done = m_db.run(
        query,
        QStringLiteral("UPDATE rundown_items SET label = ?, kind = ?, target = ?, inputs = ?, schedule = ?, "
                       "last_taken = ?, last_scheduled_run = ? WHERE id = ?"),
        {storedText(item.label), rundownKindKey(item.kind), targetToJson(item.target), inputsToJson(item.inputs),
         scheduleValue(item.schedule), timeValue(item.lastTaken), timeValue(item.lastScheduledRun), item.id});
    if (!done.ok())
        return done;
    // Zero rows touched means no row had item.id, which is reported as the item being gone.
    return query.numRowsAffected() == 1 ? StoreResult<void>() : StoreResult<void>(noSuchItem());
}

StoreResult<void> RundownStore::move(qint64 id, int toPosition)
{
    StoreTransaction transaction(m_db);
    if (StoreResult<void> begun = transaction.begin(); !begun.ok())
        return begun;
    const StoreResult<int> from = positionOf(id);
    if (!from.ok())
        return from.error();
    const StoreResult<int> items = count();
    if (!items.ok())
        return items.error();
    // positionOf succeeded, so the count is at least 1 and the clamp range [0, count-1] is never
    // empty; moving to 10 of 4 items gives 3.
    const int to = std::clamp(toPosition, 0, items.value() - 1);
    // Nothing moves, but the transaction is committed so the lock is released without a rollback.
    if (to == from.value())
        return transaction.commit();
    // The moved row lies outside the shifted range, so it gets its position set afterwards. From 1
    // to 3: rows at 2..3 go down to 1..2. From 3 to 1: rows at 1..2 go up to 2..3.
    const StoreResult<void> shifted =
        to > from.value() ? shift(from.value() + 1, to, -1) : shift(to, from.value() - 1, 1);
    if (!shifted.ok())
        return shifted;
    QSqlQuery query;
    if (StoreResult<void> done =
            m_db.run(query, QStringLiteral("UPDATE rundown_items SET position = ? WHERE id = ?"), {to, id});
        !done.ok())
        return done;
    return transaction.commit();
}

StoreResult<qint64> RundownStore::duplicate(qint64 id)
{
    StoreTransaction transaction(m_db);
    if (StoreResult<void> begun = transaction.begin(); !begun.ok())
        return begun.error();
    // Fails with NoSuchItem before any shift when the id is gone.
    const StoreResult<int> position = positionOf(id);
    if (!position.ok())
        return position.error();
    // Copied in SQL, so fields a newer program added to the JSON travel with the copy.
    if (StoreResult<void> moved = shift(position.value() + 1, INT_MAX, 1); !moved.ok())
        return moved.error();
    QSqlQuery query;
    // last_taken and last_scheduled_run are not in the column list, so the copy does not take over
    // the original's times.
    const StoreResult<void> done =
        m_db.run(query,
                 QStringLiteral("INSERT INTO rundown_items (position, label, kind, target, inputs, schedule) "
                                "SELECT position + 1, label, kind, target, inputs, schedule FROM rundown_items "
                                "WHERE id = ?"),
                 {id});
    if (!done.ok())
        return done.error();
    const qint64 copy = query.lastInsertId().toLongLong();
    if (StoreResult<void> committed = transaction.commit(); !committed.ok())
        return committed.error();
    return copy;
}

// The position is read before the DELETE because the row is gone afterwards; the later shift
// closes the gap it leaves.
StoreResult<void> RundownStore::remove(qint64 id)
{
    StoreTransaction transaction(m_db);
    if (StoreResult<void> begun = transaction.begin(); !begun.ok())
        return begun;
    const StoreResult<int> position = positionOf(id);
    if (!position.ok())
        return position.error();
    QSqlQuery query;
    if (StoreResult<void> done = m_db.run(query, QStringLiteral("DELETE FROM rundown_items WHERE id = ?"), {id});
        !done.ok())
        return done;
    if (StoreResult<void> shifted = shift(position.value() + 1, INT_MAX, -1); !shifted.ok())
        return shifted;
    return transaction.commit();
}

// An invalid `at` stores NULL; a missing id gives NoSuchItem.
StoreResult<void> RundownStore::setLastTaken(qint64 id, const QDateTime& at)
{
    QSqlQuery query;
    const StoreResult<void> done =
        m_db.run(query, QStringLiteral("UPDATE rundown_items SET last_taken = ? WHERE id = ?"), {timeValue(at), id});
    if (!done.ok())
        return done;
    return query.numRowsAffected() == 1 ? StoreResult<void>() : StoreResult<void>(noSuchItem());
}

StoreResult<void> RundownStore::setLastScheduledRun(qint64 id, const QDateTime& at)
{
    QSqlQuery query;
    const StoreResult<void> done = m_db.run(
        query, QStringLiteral("UPDATE rundown_items SET last_scheduled_run = ? WHERE id = ?"), {timeValue(at), id});
    if (!done.ok())
        return done;
    return query.numRowsAffected() == 1 ? StoreResult<void>() : StoreResult<void>(noSuchItem());
}

// A compare-and-set: the row changes only when no run is recorded or the recorded one is strictly
// earlier. Fixed-width UTC text makes the text < a time comparison. Claiming the same `at` twice
// gives true and then false, and a missing id also gives false rather than NoSuchItem.
StoreResult<bool> RundownStore::claimScheduledRun(qint64 id, const QDateTime& at)
{
    QSqlQuery query;
    const StoreResult<void> done =
        m_db.run(query,
                 QStringLiteral("UPDATE rundown_items SET last_scheduled_run = ? WHERE id = ? AND "
                                "(last_scheduled_run IS NULL OR last_scheduled_run < ?)"),
                 {timeValue(at), id, timeValue(at)});
    if (!done.ok())
        return done.error();
    return query.numRowsAffected() == 1;
}

StoreResult<QDateTime> RundownStore::lastScheduleCheck()
{
    QSqlQuery query;
    const StoreResult<void> done =
        m_db.run(query, QStringLiteral("SELECT value FROM store_state WHERE key = ?"), {kLastCheckKey});
    if (!done.ok())
        return done.error();
    // No row yet gives an invalid QDateTime, not an error.
    return query.next() ? historyTimeFromText(query.value(0).toString()) : QDateTime();
}

// INSERT OR REPLACE writes the key's value whether or not a row for it already exists.
StoreResult<void> RundownStore::setLastScheduleCheck(const QDateTime& at)
{
    QSqlQuery query;
    return m_db.run(query, QStringLiteral("INSERT OR REPLACE INTO store_state (key, value) VALUES (?, ?)"),
                    {kLastCheckKey, historyTimeText(at)});
}
