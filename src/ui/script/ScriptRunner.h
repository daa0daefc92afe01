#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class Form1;
class QWidget;
class ScriptPrompter;

// Runs a script against the real main window, one action a line, printing a transcript.
// A line starts only when the previous action has returned.
class ScriptRunner
{
public:
    ScriptRunner(Form1& form, ScriptPrompter& prompter, QTextStream& out);

    // 0 when every line ran, 2 after the first line that could not run.
    int run(const QStringList& lines);
    // True once a `close` line has shut the window.
    bool closed() const { return m_closed; }

private:
    bool runLine(const QString& line, QString* error);
    void settleLines();
    QWidget* find(const QString& name) const;
    // The last `count` rows of the history, oldest first.
    void printHistory(int count);
    void show(const QString& name, QWidget* widget);

    Form1& m_form;
    ScriptPrompter& m_prompter;
    QTextStream& m_out;
    bool m_closed = false;
    bool m_holding = false; // a button is pressed and not yet released
};
