#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

class Form1;
class QWidget;
class ScriptPrompter;

// Runs a script against the real main window, one action a line, printing a transcript. It runs
// on the application's own event loop: a line starts once the previous action has returned and
// every command it queued has ended (while a button is held, at once), and `wait` is a timer.
class ScriptRunner : public QObject
{
    Q_OBJECT
public:
    ScriptRunner(Form1& form, ScriptPrompter& prompter, QTextStream& out);

    // Starts with the first line once what start-up queued has ended; `finished` follows.
    void start(const QStringList& lines);
    // True once a `close` line has shut the window.
    bool closed() const { return m_closed; }

signals:
    // 0 when every line ran, 2 after the first line that could not run.
    void finished(int status);

private:
    // The next line, as soon as the lines allow.
    void proceed();
    void runNext();
    void finish(int status);
    bool runLine(const QString& line, QString* error);
    QWidget* find(const QString& name) const;
    // The last `count` rows of the history, oldest first.
    void printHistory(int count);
    void show(const QString& name, QWidget* widget);

    Form1& m_form;
    ScriptPrompter& m_prompter;
    QTextStream& m_out;
    QStringList m_lines;
    int m_next = 0;
    int m_delayMs = 0;        // a `wait` line: the next line after this long
    QMetaObject::Connection m_idleWait;
    bool m_closed = false;
    bool m_holding = false; // a button is pressed and not yet released
};
