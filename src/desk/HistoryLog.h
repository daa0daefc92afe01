#pragma once

#include "engine/LineCommand.h"
#include "store/HistoryStore.h"
#include "store/StoreDatabase.h"

#include <QObject>

#include <memory>

// Keeps every command's report in the history, with or without a window: the window's recorder
// and the desk without a screen both record through it, and whoever waits for a command's row (an
// API answer names it) hears of it once the row is written.
class HistoryLog : public QObject
{
    Q_OBJECT
public:
    explicit HistoryLog(const QString& databasePath, QObject* parent = nullptr);
    ~HistoryLog() override;

    StoreResult<void> open();
    bool isOpen() const { return m_history != nullptr; }
    QString path() const { return m_db.path(); }
    HistoryStore* store() { return m_history.get(); }

    // The row's id, or why it was not kept. `recorded` follows in either case (id 0 when not kept),
    // so nobody waits on a history that cannot be written.
    StoreResult<qint64> record(const CommandReport& report);

    // A row that is no command's report: a scheduled run that was missed.
    StoreResult<qint64> recordSend(const SendRecord& send);
    // The open database, for the rundown; null when it could not be opened.
    StoreDatabase* database() { return m_history ? &m_db : nullptr; }

    // What the history keeps of a command's report.
    static SendRecord recordOf(const CommandReport& report);

signals:
    void recorded(const CommandReport& report, qint64 historyId);

private:
    StoreDatabase m_db;
    std::unique_ptr<HistoryStore> m_history;
};
