#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

struct CommandReport;
class ClickLabel;
class QLabel;
class QWidget;

// The line under the work area that tells, after every command, what went where: the command, its
// address or queue, the port and rate, the bytes written, and whether the devices confirmed it.
//
// The line is one row of the window. A text longer than the row shows its beginning and its end
// (what happened) with the middle left out, a long queue first shortened to its first addresses;
// the whole text is the label's text and tooltip, and a click shows every line of this run.
class StatusLine : public QObject
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget* form);

    QLabel* label() const;
    void showReport(const CommandReport& report);
    // A save that failed: shown at once, and beside the report of the command it happened in.
    void noteSaveFailure(const QString& path, const QString& reason);
    // Why the running command sent nothing, in more words than its message box had room for (a
    // picture's size and the limit it broke); shown with the command's report.
    void noteRefusal(const QString& why);

    // What the row shows of the text just now, at its width.
    QString shownText() const;
    // This run's lines, oldest first, each after its time.
    QStringList history() const { return m_history; }

    // The words for a report, as the line shows them.
    static QString describe(const CommandReport& report);
    // The same with a queue cut to its first `addresses` addresses and their count (-1: all of
    // them, 0: the count alone), with or without the port and its rate.
    static QString describe(const CommandReport& report, int addresses, bool withPort);

signals:
    // The operator clicked the line: the run's lines, for a viewer.
    void historyRequested();

private:
    void setLine(const QString& text, const QStringList& shorter);

    ClickLabel* m_label;
    QString m_saveNote;    // until the running command's report takes it
    QString m_refusalNote; // likewise
    QStringList m_history;
};
