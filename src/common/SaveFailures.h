#pragma once

#include <QString>

#include <functional>

// A save of the program that did not reach the disk: which file, and why in the operator's words.
struct SaveFailure
{
    QString path;
    QString reason;
};

// Where the one file writer reports the saves it could not make. The main window listens and tells
// the operator; every file is told once a run, however often its saves fail after that (a read-only
// folder fails every save of the session).
namespace SaveFailures {

using Listener = std::function<void(const SaveFailure&)>;

// Starts a run with a new listener (nullptr: nobody listens, failures only go to the log).
void setListener(Listener listener);
// Logs the failure and passes it to the listener unless this file was told before in this run.
void report(const QString& path, const QString& reason);

} // namespace SaveFailures
