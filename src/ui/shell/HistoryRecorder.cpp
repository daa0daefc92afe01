#include "ui/shell/HistoryRecorder.h"

#include "common/Prompter.h"
#include "link/CommErrorTable.h"
#include "ui/panels/history/HistoryPanel.h"

#include <QVBoxLayout>
#include <QWidget>

namespace {

SendSource sourceOf(CommandSource source)
{
    switch (source) {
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

HistoryRecorder::HistoryRecorder(const QString& databasePath, Prompter& prompter, QWidget* owner)
    : QObject(owner), m_prompter(prompter), m_owner(owner), m_db(databasePath)
{
}

HistoryRecorder::~HistoryRecorder()
{
    delete m_window;
}

bool HistoryRecorder::open()
{
    const StoreResult<void> opened = m_db.open();
    if (!opened.ok()) {
        fail(opened.error());
        return false;
    }
    m_history = std::make_unique<HistoryStore>(m_db);
    return true;
}

SendRecord HistoryRecorder::recordOf(const CommandReport& report)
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
        r.error = report.result.code ? commErrorText(report.result.code, report.device) : outcomeWords(report.result.outcome);
    }
    if (!report.result.detail.isEmpty())
        r.error = r.error.isEmpty() ? report.result.detail : r.error + QStringLiteral("；") + report.result.detail;
    return r;
}

void HistoryRecorder::record(const CommandReport& report)
{
    if (!m_history)
        return;
    recordSend(recordOf(report));
}

void HistoryRecorder::recordSend(const SendRecord& send)
{
    if (!m_history)
        return;
    const StoreResult<qint64> id = m_history->record(send);
    if (!id.ok())
        return fail(id.error());
    if (m_view && m_window && m_window->isVisible())
        m_view->reload();
}

void HistoryRecorder::showView()
{
    if (!m_history) {
        m_told = false;
        if (!open())
            return;
    }
    if (!m_window) {
        m_window = new QWidget(m_owner, Qt::Window);
        m_window->setObjectName(QStringLiteral("HistoryWindow"));
        m_window->setWindowTitle(QStringLiteral("发送记录"));
        auto* layout = new QVBoxLayout(m_window);
        m_view = new HistoryPanel(*m_history, m_prompter, QTimeZone::systemTimeZone(), QDate::currentDate(), m_window);
        layout->addWidget(m_view);
        connect(m_view, &HistoryPanel::storeFailed, this, &HistoryRecorder::fail);
        connect(m_view, &HistoryPanel::resendRequested, this, &HistoryRecorder::resendRequested);
        m_window->resize(1000, 560);
    }
    m_view->reload();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void HistoryRecorder::fail(const StoreError& error)
{
    // Told once a run: the operator's commands do not wait on the history.
    if (m_told)
        return;
    m_told = true;
    qWarning("history not kept: %s", qPrintable(error.message));
    emit failed(m_db.path(), error.message + QStringLiteral("；命令照常发送，但不会记入发送记录"));
}
