#pragma once

#include "store/RundownItem.h"
#include "store/StoreError.h"

#include <QDateTime>
#include <QList>

class StoreDatabase;

// The rundown's items in the database, in their order. Positions stay 0..n-1 through every
// insert, move and delete, each done in one transaction.
class RundownStore
{
public:
    explicit RundownStore(StoreDatabase& db);

    // Every item in order. An item of a kind this program does not know (a newer one added it)
    // is left out, and left in the file.
    StoreResult<QList<RundownItem>> load();
    // Inserts the item at `position` (the end when it is beyond the last, or negative); its id.
    StoreResult<qint64> insert(const RundownItem& item, int position = -1);
    // Replaces everything of the item with that id except its position.
    StoreResult<void> save(const RundownItem& item);
    StoreResult<void> move(qint64 id, int toPosition);
    // A copy right after the item, never taken, with the same schedule; the copy's id.
    StoreResult<qint64> duplicate(qint64 id);
    StoreResult<void> remove(qint64 id);
    StoreResult<void> setLastTaken(qint64 id, const QDateTime& at);
    StoreResult<void> setLastScheduledRun(qint64 id, const QDateTime& at);
    // Takes a scheduled run of the item for this copy of the program: false when a copy on the
    // same database has already dealt with it or a later one, so no run goes out twice.
    StoreResult<bool> claimScheduledRun(qint64 id, const QDateTime& at);

    // The last time the schedule was checked, across runs of the program: the runs between it and
    // the next start are the ones missed while the program was closed. Invalid when never.
    StoreResult<QDateTime> lastScheduleCheck();
    StoreResult<void> setLastScheduleCheck(const QDateTime& at);

private:
    StoreResult<int> count();
    StoreResult<int> positionOf(qint64 id);
    StoreResult<void> shift(int from, int to, int by);
    StoreResult<qint64> insertRow(const RundownItem& item, int position);
    StoreError noSuchItem() const;

    StoreDatabase& m_db;
};
