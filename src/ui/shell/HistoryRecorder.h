#pragma once

#include "desk/HistoryLog.h"
#include "engine/LineCommand.h"

#include <QObject>
#include <QPointer>

#include <memory>

class Prompter;
class HistoryPanel;
class QWidget;

// Every command that reached a line, from any source, goes into the history in the settings
// folder's database. A database that cannot be opened or written is told once, in the status line
// (a box would stand between the operator and the next command); the commands go out all the same.
class HistoryRecorder : public QObject
{
    Q_OBJECT
public:
    HistoryRecorder(const QString& databasePath, Prompter& prompter, QWidget* owner);
    ~HistoryRecorder() override;

    // Opens the database; false after telling the operator why not.
    bool open();
    void record(const CommandReport& report);
    // A row that is no command's report: a scheduled run that was missed.
    void recordSend(const SendRecord& send);
    // The open database, for the rundown; null when it could not be opened.
    StoreDatabase* database() { return m_log.database(); }
    // The history view ("发送记录") in a window of its own.
    void showView();
    HistoryStore* store() { return m_log.store(); }
    HistoryLog& log() { return m_log; }

signals:
    // The history cannot be kept: the database file and why.
    void failed(const QString& path, const QString& reason);
    // The operator asked the history view to send an entry again.
    void resendRequested(const SendRecord& send);

private:
    void fail(const StoreError& error);
    // After a row was kept or not: told once, or the open view shows it.
    void recorded(const StoreResult<qint64>& id);

    Prompter& m_prompter;
    QWidget* m_owner;
    HistoryLog m_log;
    QPointer<QWidget> m_window;
    HistoryPanel* m_view = nullptr;
    bool m_told = false;
};
