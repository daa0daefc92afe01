#pragma once

#include "engine/LineQueue.h"

#include <QObject>

#include <map>
#include <memory>

// The program's lines: one queue and thread for each port a command has gone to, made on first use.
class Lines : public QObject
{
    Q_OBJECT
public:
    Lines(const PortMap& ports, Prompter& prompter, Clock& clock, QObject* parent = nullptr);
    ~Lines() override;

    LineQueue& line(int portNumber);
    // Queued on the line of the command's port.
    quint64 submit(LineCommand command, LineQueue::Done done = {});
    // A waiting or running command on any line; 0 cancels whatever runs on every line.
    void cancel(quint64 id = 0);
    bool busy(int portNumber) const;
    bool anyBusy() const;
    // Commands queued or running on the port's line.
    int queued(int portNumber) const;
    void setPortFactory(PortFactory factory);

signals:
    void started(quint64 id, const QString& what);
    void progressChanged(quint64 id, const CommandProgress& progress);
    void finished(const CommandReport& report);
    void busyChanged(int portNumber, bool busy);
    void portMissing(int portNumber);

private:
    const PortMap& m_ports;
    Prompter& m_prompter;
    Clock& m_clock;
    PortFactory m_factory;
    std::map<int, std::unique_ptr<LineQueue>> m_lines;
};
