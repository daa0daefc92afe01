#pragma once

#include "engine/Lines.h"
#include "ui/script/ScriptRunner.h"

#include <QEventLoop>
#include <QStringList>

// The test drives the window from outside it: it lets the window's events run until every command
// queued on any line has ended, its boxes answered. Commands themselves never wait on the window.
inline void waitForLinesIdle(Lines& lines)
{
    if (!lines.anyBusy())
        return;
    QEventLoop loop;
    QObject::connect(&lines, &Lines::busyChanged, &loop, [&] {
        if (!lines.anyBusy())
            loop.quit();
    });
    loop.exec();
}

// Runs a script to its end, as the program's own loop would: the runner's status.
inline int runScript(ScriptRunner& runner, const QStringList& lines)
{
    int status = -1;
    QEventLoop loop;
    QObject::connect(&runner, &ScriptRunner::finished, &loop, [&](int result) {
        status = result;
        loop.quit();
    });
    runner.start(lines);
    loop.exec();
    return status;
}
