/*
 * Keeps the send history in the sends table through StoreDatabase. record inserts rows with one
 * prepared statement that it reuses, and prunes every kPruneEvery inserts. query, count and
 * exportCsv share the WHERE text from whereOf, so they agree on which rows a filter matches. query
 * and exportCsv also read rows through recordOf. Times are stored and compared as the text
 * historyTimeText gives.
 */
#include "store/HistoryStore.h"

#include "store/CsvText.h"
#include "store/StoreDatabase.h"

#include <QIODevice>
#include <QSqlError>
#include <QVariant>

namespace {

// recordOf reads the columns by their place in this list, from 0 (id) to 12 (replay), so the two
// must change together.
const QString kColumns = QStringLiteral("id, at, source, command, target, port, device, baud, bytes, outcome, "
                                        "summary, error, replay");

// The WHERE part of a filter: fixed text for each filter that is set, its values bound in order.
struct Where
{
    QString sql;
    QVariantList values;
};

// The backslash is escaped first, so the backslashes added for % and _ are not doubled: "50%_a"
// becomes "%50\%\_a%", which matches that text as written, anywhere in the value.
QString likePattern(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("%"), QLatin1String("\\%"));
    escaped.replace(QLatin1String("_"), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

Where whereOf(const HistoryFilter& filter)
{
    QStringList parts;
    Where where;
    // The day runs from its start in zone up to the next day's start, so a day made 23 or 25 hours
    // long by a clock change is still whole.
    if (filter.day) {
        parts << QStringLiteral("at >= ? AND at < ?");
        where.values << historyTimeText(filter.day->startOfDay(filter.zone))
                     << historyTimeText(filter.day->addDays(1).startOfDay(filter.zone));
    }
    if (filter.source) {
        parts << QStringLiteral("source = ?");
        where.values << sourceKey(*filter.source);
    }
    if (!filter.target.isEmpty()) {
        parts << QStringLiteral("target = ?");
        where.values << filter.target;
    }
    if (filter.outcome) {
        parts << QStringLiteral("outcome = ?");
        where.values << outcomeKey(*filter.outcome);
    }
    if (!filter.search.isEmpty()) {
        // Each ? takes its own value in order, so the pattern is bound twice, once for each LIKE.
        parts << QStringLiteral("(command LIKE ? ESCAPE '\\' OR summary LIKE ? ESCAPE '\\')");
        where.values << likePattern(filter.search) << likePattern(filter.search);
    }
    // With no filter set the text stays empty and the statement has no WHERE.
    if (!parts.isEmpty())
        where.sql = QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return where;
}

SendRecord recordOf(const QSqlQuery& query)
{
    SendRecord send;
    send.id = query.value(0).toLongLong();
    send.at = historyTimeFromText(query.value(1).toString());
    // A word a newer program wrote and this one does not know reads as the default.
    send.source = sourceFromKey(query.value(2).toString()).value_or(SendSource::Operator);
    send.command = query.value(3).toString();
    send.target = query.value(4).toString();
    send.port = query.value(5).toString();
    send.device = query.value(6).toString();
    send.baud = query.value(7).toInt();
    send.bytes = query.value(8).toLongLong();
    // An outcome word this program does not know reads as Failed.
    send.outcome = outcomeFromKey(query.value(9).toString()).value_or(SendOutcome::Failed);
    send.summary = query.value(10).toString();
    send.error = query.value(11).toString();
    send.replay = query.value(12).toString();
    return send;
}

// One cell for each column except id and replay, with the time shown in the filter's zone to the
// millisecond.
QStringList csvCells(const SendRecord& send, const QTimeZone& zone)
{
    return {send.at.toTimeZone(zone).toString(Qt::ISODateWithMs),
            sourceText(send.source),
            send.command,
            send.target,
            send.port,
            send.device,
            QString::number(send.baud),
            QString::number(send.bytes),
            outcomeText(send.outcome),
            send.summary,
            send.error};
}

} // namespace

HistoryStore::HistoryStore(StoreDatabase& db, int keptRows)
    : m_db(db), m_keptRows(keptRows), m_sincePrune(kPruneEvery) // the first record after opening prunes
{
}

StoreResult<qint64> HistoryStore::record(const SendRecord& send)
{
    if (!m_db.isOpen())
        return m_db.notOpenError();
    // Prepared on the first record and then reused. If prepare fails the flag stays false, so the
    // next record tries again.
    if (!m_insertPrepared) {
        m_insert = QSqlQuery(m_db.connection());
        if (!m_insert.prepare(QStringLiteral("INSERT INTO sends (at, source, command, target, port, device, baud, "
                                             "bytes, outcome, summary, error, replay) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)")))
            return m_db.errorOf(m_insert);
        m_insertPrepared = true;
    }
    // Bound by position in the INSERT's column order; id is left out so the database assigns it.
    const QVariantList values{historyTimeText(send.at),  sourceKey(send.source), storedText(send.command),
                              storedText(send.target),   storedText(send.port), storedText(send.device),
                              send.baud,                 send.bytes,            outcomeKey(send.outcome),
                              storedText(send.summary),  storedText(send.error),  storedText(send.replay)};
    for (int i = 0; i < values.size(); ++i)
        m_insert.bindValue(i, values[i]);
    if (!m_insert.exec())
        return m_db.errorOf(m_insert);
    const qint64 id = m_insert.lastInsertId().toLongLong();
    // Ends this run of the statement so it can be executed again with the next record's values.
    m_insert.finish();
    // The id is returned even when the prune fails; a prune error never reaches the caller.
    if (++m_sincePrune >= kPruneEvery) {
        // A prune that fails (the other copy holds the lock) is tried again with the next record.
        if (prune().ok())
            m_sincePrune = 0;
    }
    return id;
}

StoreResult<int> HistoryStore::prune()
{
    if (!m_db.isOpen())
        return m_db.notOpenError();
    QSqlQuery query;
    // Ids are handed out one above the highest and only the oldest rows are ever deleted, so the
    // last kept rows are the ids above max - kept: found on the primary key, no walk of the table.
    const StoreResult<void> done = m_db.run(
        query, QStringLiteral("DELETE FROM sends WHERE id <= (SELECT max(id) FROM sends) - ?"), {m_keptRows});
    if (!done.ok())
        return done.error();
    return query.numRowsAffected();
}

StoreResult<QList<SendRecord>> HistoryStore::query(const HistoryFilter& filter)
{
    if (!m_db.isOpen())
        return m_db.notOpenError();
    const Where where = whereOf(filter);
    QSqlQuery query;
    // Limit and offset are bound after the filter's values, because their placeholders come last
    // in the statement.
    const StoreResult<void> done =
        m_db.run(query,
                 QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM sends") + where.sql +
                     QStringLiteral(" ORDER BY at DESC, id DESC LIMIT ? OFFSET ?"),
                 where.values + QVariantList{filter.limit, filter.offset});
    if (!done.ok())
        return done.error();
    QList<SendRecord> rows;
    while (query.next())
        rows.append(recordOf(query));
    // next() also returns false on an error, and lastError tells that apart from the end of the
    // rows.
    if (query.lastError().isValid())
        return m_db.errorOf(query);
    return rows;
}

StoreResult<qint64> HistoryStore::count(const HistoryFilter& filter)
{
    if (!m_db.isOpen())
        return m_db.notOpenError();
    const Where where = whereOf(filter);
    QSqlQuery query;
    const StoreResult<void> done = m_db.run(query, QStringLiteral("SELECT count(*) FROM sends") + where.sql, where.values);
    if (!done.ok())
        return done.error();
    // count(*) always gives one row, so a missing row means the read failed.
    if (!query.next())
        return m_db.errorOf(query);
    return query.value(0).toLongLong();
}

StoreResult<QStringList> HistoryStore::targets()
{
    if (!m_db.isOpen())
        return m_db.notOpenError();
    QSqlQuery query;
    const StoreResult<void> done = m_db.run(query, QStringLiteral("SELECT DISTINCT target FROM sends ORDER BY target"));
    if (!done.ok())
        return done.error();
    QStringList targets;
    while (query.next())
        targets.append(query.value(0).toString());
    if (query.lastError().isValid())
        return m_db.errorOf(query);
    return targets;
}

StoreResult<qint64> HistoryStore::exportCsv(const HistoryFilter& filter, QIODevice* out)
{
    if (!m_db.isOpen())
        return m_db.notOpenError();
    // The device's error string goes into both the shown message and the detail.
    const auto writeFailed = [out] {
        return StoreError{StoreFault::WriteFailed, QStringLiteral("导出失败：%1").arg(out->errorString()),
                          out->errorString()};
    };
    // A short write counts as a failure.
    const auto write = [out](const QByteArray& bytes) { return out->write(bytes) == bytes.size(); };

    QStringList titles;
    for (int column = 0; column < kHistoryColumnCount; ++column)
        titles.append(historyColumnTitle(HistoryColumn(column)));
    // The UTF-8 byte order mark goes in front of the title line.
    if (!write(QByteArrayLiteral("\xEF\xBB\xBF") + csvLine(titles).toUtf8()))
        return writeFailed();

    const Where where = whereOf(filter);
    QSqlQuery query;
    // One forward-only pass: the rows stream from the file to the device, whatever their number.
    const StoreResult<void> done = m_db.run(query,
                                            QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM sends") +
                                                where.sql + QStringLiteral(" ORDER BY at DESC, id DESC"),
                                            where.values);
    if (!done.ok())
        return done.error();
    qint64 rows = 0;
    while (query.next()) {
        // A failed write stops the export; the lines already written stay on the device.
        if (!write(csvLine(csvCells(recordOf(query), filter.zone)).toUtf8()))
            return writeFailed();
        ++rows;
    }
    if (query.lastError().isValid())
        return m_db.errorOf(query);
    // The count leaves out the title line.
    return rows;
}
