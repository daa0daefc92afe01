/*
 * Turns each command report into a history row through a HistoryStore, which exists only after
 * open() has opened the database. Until then, record and recordSend return the database's not-open
 * error. record emits recorded for every report, with the row id or 0, while recordSend writes
 * without a signal.
 */
#include "desk/HistoryLog.h"

#include "link/CommErrorTable.h"

namespace {

SendSource sourceOf(CommandSource source)
{
    switch (source) {
    // Operator, and any value outside the listed ones, maps to Operator.
    case CommandSource::Operator: break;
    case CommandSource::Rundown: return SendSource::Rundown;
    case CommandSource::Schedule: return SendSource::Schedule;
    case CommandSource::Network: return SendSource::Network;
    }
    return SendSource::Operator;
}

SendOutcome outcomeOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Confirmed: return SendOutcome::Confirmed;
    case Outcome::Unconfirmed: return SendOutcome::Unconfirmed;
    // Busy counts as Refused and Late becomes Missed. The four error outcomes and any unlisted
    // value become Failed.
    case Outcome::Refused:
    case Outcome::Busy: return SendOutcome::Refused;
    case Outcome::Cancelled: return SendOutcome::Cancelled;
    case Outcome::Late: return SendOutcome::Missed;
    case Outcome::ReplyError:
    case Outcome::CommError:
    case Outcome::PortMissing:
    case Outcome::LineDropped: break;
    }
    return SendOutcome::Failed;
}

} // namespace

HistoryLog::HistoryLog(const QString& databasePath, QObject* parent) : QObject(parent), m_db(databasePath)
{
}

HistoryLog::~HistoryLog() = default;

StoreResult<void> HistoryLog::open()
{
    const StoreResult<void> opened = m_db.open();
    if (opened.ok())
        m_history = std::make_unique<HistoryStore>(m_db);
    return opened;
}

SendRecord HistoryLog::recordOf(const CommandReport& report)
{
    SendRecord r;
    r.at = report.at;
    r.source = sourceOf(report.source);
    r.command = report.what;
    r.target = report.target;
    r.port = report.port;
    r.device = report.device;
    r.baud = report.baud;
    r.bytes = report.bytesWritten;
    r.outcome = outcomeOf(report.result.outcome);
    // A scheduled run that could not be built (its picture is gone) was due and did not go out:
    // nobody chose not to send it.
    if (r.outcome == SendOutcome::Refused && report.source == CommandSource::Schedule)
        r.outcome = SendOutcome::Failed;
    r.summary = report.summary;
    r.replay = report.replay;
    if (r.outcome == SendOutcome::Failed) {
        // A failure's text comes from the error table when the result carries a code, and from the
        // outcome's words otherwise.
        r.error = report.result.code ? commErrorText(report.result.code, report.device) : outcomeWords(report.result.outcome);
    }
    // The detail is kept for every outcome: alone when there is no error text, otherwise after it
    // with a full-width semicolon.
    if (!report.result.detail.isEmpty())
        r.error = r.error.isEmpty() ? report.result.detail : r.error + QStringLiteral("；") + report.result.detail;
    return r;
}

StoreResult<qint64> HistoryLog::recordSend(const SendRecord& send)
{
    if (!m_history)
        return m_db.notOpenError();
    return m_history->record(send);
}

StoreResult<qint64> HistoryLog::record(const CommandReport& report)
{
    if (!m_history) {
        emit recorded(report, 0);
        return m_db.notOpenError();
    }
    const StoreResult<qint64> id = m_history->record(recordOf(report));
    // A failed write still emits, with id 0.
    emit recorded(report, id.ok() ? id.value() : 0);
    return id;
}
