#pragma once

#include "common/Prompter.h"
#include "desk/HistoryLog.h"
#include "engine/LineChoice.h"
#include "engine/Lines.h"
#include "remote/RemoteDesk.h"
#include "remote/RemoteServer.h"

#include <QObject>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>

class Clock;
class PortMap;
class ProgramDirs;

// Nobody is there to answer a box: each message goes to standard error as one line and takes its
// default button.
class LogPrompter : public Prompter
{
public:
    MsgAnswer message(const MessageRequest& request) override;
    QString openFile(const FileRequest&) override { return QString(); }
    QString saveFile(const SaveRequest&) override { return QString(); }
};

// The desk without a screen: the line, the history and the server, with one line on standard error
// for each command; main() adds the rundown's schedule on the same line. SIGTERM (or SIGINT) stops the server, cancels the running command between its
// writes and ends the program once the line is idle.
class HeadlessDesk : public QObject
{
    Q_OBJECT
public:
    HeadlessDesk(const PortMap& ports, const ProgramDirs& dirs, Clock& clock, int portNumber);
    ~HeadlessDesk() override;

    // Opens the history and starts the server; false with the reason when it cannot.
    bool start(const QString& address, const QString& tokenFile, QString* error);
    Lines& lines() { return m_lines; }
    RemoteServer& server() { return m_server; }
    LineChoice& choice() { return m_choice; }
    HistoryLog& history() { return m_history; }
    Prompter& prompter() { return m_prompter; }

    // Routes SIGTERM and SIGINT to a clean stop through the event loop.
    bool catchSignals();

signals:
    void stopped();

private:
    void stop();
    void finish();
    void logReport(const CommandReport& report, qint64 historyId);

    LogPrompter m_prompter;
    Lines m_lines;
    LineChoice m_choice;
    HistoryLog m_history;
    RemoteDesk m_desk;
    RemoteServer m_server;
    std::unique_ptr<QSocketNotifier> m_signals;
    bool m_stopping = false;
};

// Escapes what may come from outside before it goes into a log line: quotes, backslashes and every
// control character, so a line stays one line.
QString logEscaped(const QString& text);
