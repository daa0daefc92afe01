#pragma once

#include "store/SendRecord.h"
#include "store/StoreError.h"

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QTimeZone>

#include <optional>

class QIODevice;
class StoreDatabase;

// Which rows of the history to read, newest first. Empty fields do not filter.
struct HistoryFilter
{
    std::optional<QDate> day;                   // a local day in `zone`
    QTimeZone zone = QTimeZone::systemTimeZone();
    std::optional<SendSource> source;
    QString target;                             // the target text exactly ("地址 7")
    std::optional<SendOutcome> outcome;
    QString search;                             // a part of the command or the summary
    int limit = 200;
    int offset = 0;
};

// The history of every command that reached a line, in the `sends` table. The last kKeptRows rows
// are kept; older ones are deleted in batches every kPruneEvery records (a hundred deletions cost
// about a millisecond), never by a scan on each.
class HistoryStore
{
public:
    static constexpr int kKeptRows = 100000;
    static constexpr int kPruneEvery = 100;

    explicit HistoryStore(StoreDatabase& db, int keptRows = kKeptRows);

    // Adds the record; its id, or why it could not be kept (the command itself went out anyway).
    StoreResult<qint64> record(const SendRecord& send);
    StoreResult<QList<SendRecord>> query(const HistoryFilter& filter);
    // Rows the filter matches, without its limit and offset.
    StoreResult<qint64> count(const HistoryFilter& filter);
    // Every target text in the history, in order, for the view's target list.
    StoreResult<QStringList> targets();
    // Every row the filter matches (limit and offset aside), newest first, as CSV for a
    // spreadsheet: UTF-8 with a byte order mark, CR LF, RFC 4180 quoting, local time. The rows
    // written, or why the export stopped.
    StoreResult<qint64> exportCsv(const HistoryFilter& filter, QIODevice* out);
    // Deletes all but the last kept rows now; the rows deleted.
    StoreResult<int> prune();

private:
    StoreDatabase& m_db;
    int m_keptRows;
    int m_sincePrune;
    QSqlQuery m_insert;
    bool m_insertPrepared = false;
};
