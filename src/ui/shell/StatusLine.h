#pragma once

#include <QObject>
#include <QString>

struct CommandReport;
class QLabel;
class QWidget;

// The line under the work area that tells, after every command, what went where: the command, its
// address or queue, the port and rate, the bytes written, and whether the devices confirmed it.
class StatusLine : public QObject
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget* form);

    QLabel* label() const { return m_label; }
    void showReport(const CommandReport& report);
    // A save that failed: shown at once, and beside the report of the command it happened in.
    void noteSaveFailure(const QString& path, const QString& reason);

    // The words for a report, as the line shows them.
    static QString describe(const CommandReport& report);

private:
    QLabel* m_label;
    QString m_saveNote; // until the running command's report takes it
};
