#pragma once

#include "engine/CommandProgress.h"
#include "engine/LineCommand.h"
#include "link/SerialPort.h"

#include <QHash>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class Clock;
class PortMap;
class Prompter;
class QThread;
class SerialLink;
class LinePrompter;
class LineClock;

// One line to the devices: a thread that owns the port and runs the queued commands one after
// another, whoever queued them (a click, a hot key, the schedule, the network). Opening, name
// lookups, connecting, writes, drains, reply waits and pauses all happen on that thread; the
// window hears of a command's start, progress, questions and end through queued calls and never
// waits on the line.
class LineQueue : public QObject
{
    Q_OBJECT
public:
    // Beyond this many waiting commands the queue refuses new ones.
    static constexpr int kMaxWaiting = 100;
    using Done = std::function<void(const CommandReport&)>;

    LineQueue(const PortMap& ports, Prompter& prompter, Clock& clock, QObject* parent = nullptr);
    ~LineQueue() override;

    // Tests hand in ports of their own; takes effect from the next command on.
    void setPortFactory(PortFactory factory);

    // Queues the command; `done` runs on the window's thread once it has ended. A full queue
    // refuses it at once (Busy) and returns 0.
    quint64 submit(LineCommand command, Done done = {});
    // Cancels a waiting command, or the running one between writes and during waits; 0 cancels the
    // running command.
    void cancel(quint64 id = 0);

    // As the window sees it: a command runs or waits.
    bool busy() const { return !m_open.isEmpty(); }
    quint64 running() const { return m_runningId; }
    int waiting() const { return int(m_open.size()) - (m_runningId ? 1 : 0); }

signals:
    void started(quint64 id, const QString& what);
    void progressChanged(quint64 id, const CommandProgress& progress);
    void finished(const CommandReport& report);
    void busyChanged(bool busy);
    // The device node of a command's port is not there; comes before the message that says so.
    void portMissing(int portNumber);

private:
    friend class LineSession;
    struct Entry
    {
        quint64 id = 0;
        LineCommand command;
    };

    void loop();
    CommandReport execute(Entry& entry);
    // Runs on the window's thread, in order.
    void toWindow(std::function<void()> call);
    void ended(const CommandReport& report);

    std::unique_ptr<SerialLink> m_link;
    std::unique_ptr<LinePrompter> m_prompter;
    std::unique_ptr<LineClock> m_clock;
    Clock& m_baseClock;
    QThread* m_thread = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Entry> m_waiting;
    PortFactory m_factory;
    bool m_factoryChanged = false;
    quint64 m_lineRunning = 0; // on the line thread's side
    std::atomic<bool> m_cancelRunning{false};
    std::atomic<bool> m_stopping{false};

    // The window's side.
    quint64 m_runningId = 0;
    QHash<quint64, Done> m_open; // queued or running, with what runs when it ends
};
