#pragma once

#include "engine/Outcome.h"
#include "link/Addressing.h"

#include <QDateTime>
#include <QString>

#include <functional>

class LineSession;

// Who asked for a command.
enum class CommandSource
{
    Operator,
    Rundown,
    Schedule,
    Network,
};


// Which port a command goes out on, and at what speed: taken from the window when the command is
// built, so a later change of the port list never reaches a command already queued.
struct LinePlace
{
    int portNumber = 0;  // COM1 = 1; 0 is "关闭"
    QString devicePath;  // what the port stands for at the time
    QString settings;    // "115200,N,8,1"

    int baud() const { return settings.section(QLatin1Char(','), 0, 0).toInt(); }
};

// One command as a value: everything it sends was read from the operator's inputs and checked
// before it was queued. `run` executes on the line thread and reads no widget; whatever it learns
// for the window travels back through the session (post) or the finish handler.
struct LineCommand
{
    QString what;   // "刷新发送（滚动—内置大号字库）"
    CommandSource source = CommandSource::Operator;
    QString target; // "广播", "地址 7", "地址队列：3 45 200"
    QString summary; // for the history: the caption's text, a picture's file name and size
    LinePlace place;
    // A look at the port that sends nothing (the probe at start-up): neither the status line nor the
    // history hears of it.
    bool quiet = false;
    // What sends this again from the history (a rundown item's kind, target and inputs as JSON);
    // empty for a command that cannot be sent again, such as a scan or a read.
    QString replay;
    std::function<CommandResult(LineSession&)> run;
};

// Opens the port and closes it again, so that a missing adapter or a dead server is told now.
LineCommand portProbe(const LinePlace& place);

// What the window learns when a command has ended.
struct CommandReport
{
    quint64 id = 0;
    QString what;
    CommandSource source = CommandSource::Operator;
    QString target;
    QString summary;
    QString port;   // "COM1"
    QString device; // "/dev/ttyUSB0"
    int baud = 0;
    qint64 bytesWritten = 0;
    QDateTime at; // when it started, UTC
    bool quiet = false;
    QString replay;
    CommandResult result;

    // "COM1 (/dev/ttyUSB0)"
    QString portText() const { return device.isEmpty() ? port : port + QStringLiteral(" (") + device + QLatin1Char(')'); }
};

// The report of a command as it stands before it runs: what, who asked, where, since now, and how it
// ended (for one that never ran: refused, busy, or cancelled while it waited).
CommandReport reportOf(const LineCommand& command, quint64 id, Outcome outcome);

