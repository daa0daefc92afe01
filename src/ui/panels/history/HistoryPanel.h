#pragma once

#include "store/HistoryStore.h"

#include <QDate>
#include <QTimeZone>
#include <QWidget>

class HistoryModel;
class Prompter;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

// The history view "发送记录": every command that reached a line, newest first, filtered by day,
// source, target and outcome and searched by text; a chosen row can be sent again and the rows
// shown exported as CSV.
class HistoryPanel final : public QWidget
{
    Q_OBJECT
public:
    // `zone` is the operator's (times show in it and days are its days); `today` is where the day
    // filter starts.
    HistoryPanel(HistoryStore& store, Prompter& prompter, const QTimeZone& zone, const QDate& today,
                 QWidget* parent = nullptr);

    // Where the export's save dialog starts.
    void setExportFolder(const QString& folder) { m_exportFolder = folder; }
    // Reads the rows again, with the commands recorded since; the filters stay.
    void reload();

    HistoryModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }

signals:
    // "重新发送": the chosen row, to be sent again as a new command.
    void resendRequested(const SendRecord& send);
    // A read of the history failed (the window tells the operator once).
    void storeFailed(const StoreError& error);

private:
    void applyFilters();
    void fillTargets();
    void resend();
    void exportCsv();
    void updateButtons();
    void showCount();

    HistoryStore& m_store;
    Prompter& m_prompter;
    QTimeZone m_zone;
    QString m_exportFolder;
    HistoryModel* m_model;

    QCheckBox* m_byDay;       // HistoryByDay
    QDateEdit* m_day;         // HistoryDay
    QComboBox* m_source;      // HistorySource
    QComboBox* m_target;      // HistoryTarget
    QComboBox* m_outcome;     // HistoryOutcome
    QLineEdit* m_search;      // HistorySearch
    QTimer* m_searchPause;
    QTableView* m_table;      // HistoryTable
    QLabel* m_status;         // HistoryStatus
    QPushButton* m_resend;    // HistoryResend
    QPushButton* m_export;    // HistoryExport
};
