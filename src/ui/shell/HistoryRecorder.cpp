/*
 * Keeps the command history in a database log and opens a window that shows it. Commands arrive
 * through record or recordSend, and each row's result goes through recorded, which reloads the
 * view when its window is visible. Every store error goes through fail, which warns once per run
 * unless showView reopens the log. The window and its HistoryPanel are made on the first showView
 * and reused after that.
 */
#include "ui/shell/HistoryRecorder.h"

#include "common/Prompter.h"
#include "ui/panels/history/HistoryPanel.h"

#include <QVBoxLayout>
#include <QWidget>

HistoryRecorder::HistoryRecorder(const QString& databasePath, Prompter& prompter, QWidget* owner)
    : QObject(owner), m_prompter(prompter), m_owner(owner), m_log(databasePath)
{
}

HistoryRecorder::~HistoryRecorder()
{
    delete m_window;
}

bool HistoryRecorder::open()
{
    const StoreResult<void> opened = m_log.open();
    if (!opened.ok()) {
        fail(opened.error());
        return false;
    }
    return true;
}

void HistoryRecorder::record(const CommandReport& report)
{
    // Without a database the log still tells whoever waits for the command's row.
    const bool kept = m_log.isOpen();
    // The row is offered to the log even when it is closed, but only an open log's result is
    // passed on, so a closed database brings no second warning.
    const StoreResult<qint64> id = m_log.record(report);
    if (kept)
        recorded(id);
}

void HistoryRecorder::recordSend(const SendRecord& send)
{
    if (m_log.isOpen())
        recorded(m_log.recordSend(send));
}

void HistoryRecorder::recorded(const StoreResult<qint64>& id)
{
    // A failed row is reported through fail and leaves the view as it is.
    if (!id.ok())
        return fail(id.error());
    if (m_view && m_window && m_window->isVisible())
        m_view->reload();
}

void HistoryRecorder::showView()
{
    if (!m_log.isOpen()) {
        // Reopening clears the once-a-run flag, so a database that fails again is told again.
        m_told = false;
        if (!open())
            return;
    }
    if (!m_window) {
        m_window = new QWidget(m_owner, Qt::Window);
        m_window->setObjectName(QStringLiteral("HistoryWindow"));
        m_window->setWindowTitle(QStringLiteral("发送记录"));
        auto* layout = new QVBoxLayout(m_window);
        // The view works on the log's store, so showView reaches here only with the log open.
        m_view = new HistoryPanel(*m_log.store(), m_prompter, QTimeZone::systemTimeZone(), QDate::currentDate(), m_window);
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
    emit failed(m_log.path(), error.message + QStringLiteral("；命令照常发送，但不会记入发送记录"));
}
