#pragma once

#include <QString>

#include <sys/types.h>

#include <vector>

// A process that holds a serial device node open.
struct PortHolder
{
    pid_t pid = 0;
    QString program; // its command name, as ps shows it
};

// The processes other than `self` that hold the device node `rdev` open, lowest process id first,
// found through <procRoot>/<pid>/fd. Programs that take no lock on a port (cat, a terminal
// program, a modem manager probing) show up only here. For a pseudo-terminal, a process that also
// holds its master side is the line's far end (a simulated device, a network bridge), not a rival,
// and is left out. Processes of other users stay invisible to an ordinary user.
std::vector<PortHolder> otherPortHolders(dev_t rdev, pid_t self, const QString& procRoot = QStringLiteral("/proc"));
