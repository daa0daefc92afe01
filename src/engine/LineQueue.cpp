/*
 * Runs one line's commands on its own thread. submit and cancel add to or trim a deque guarded by
 * the mutex. loop takes the entries one at a time, and execute runs each one against the single
 * SerialLink. Every start, progress update and end goes back through toWindow. The line thread's
 * state sits under the mutex, while m_open and m_runningId belong to this object's thread, where
 * ended runs each command's done once.
 */
#include "engine/LineQueue.h"

#include "engine/LinePrompter.h"
#include "engine/LineSession.h"
#include "link/CommErrorTable.h"
#include "link/SerialLink.h"

#include <QMetaObject>
#include <QThread>

namespace {
// Ids are the program's, not a line's: a history row or a cancel names one command whatever its line.
std::atomic<quint64> g_nextId{1};
} // namespace

LineQueue::LineQueue(const PortMap& ports, Prompter& prompter, Clock& clock, QObject* parent)
    : QObject(parent), m_baseClock(clock)
{
    // The caller's prompter and clock are wrapped so that boxes reach the window's thread and
    // pauses end on a cancel; the link is built on both wrappers.
    m_prompter = std::make_unique<LinePrompter>(prompter, this, m_stopping);
    m_clock = std::make_unique<LineClock>(clock, m_cancelRunning);
    m_link = std::make_unique<SerialLink>(ports, *m_prompter, *m_clock);
    m_link->setPortMissingHandler([this] {
        const int port = m_link->portNumber();
        toWindow([this, port] { emit portMissing(port); });
    });
    // The thread starts last, once every member that loop uses exists.
    m_thread = QThread::create([this] { loop(); });
    m_thread->setObjectName(QStringLiteral("line"));
    m_thread->start();
}

LineQueue::~LineQueue()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that loop's wait sees the flag; waiting commands are dropped with
        // no report, and the running one is cancelled.
        m_stopping = true;
        m_cancelRunning = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    // Returns once the running command has ended and loop has seen m_stopping.
    m_thread->wait();
    delete m_thread;
}

void LineQueue::setPortFactory(PortFactory factory)
{
    std::lock_guard lock(m_mutex);
    m_factory = std::move(factory);
    m_factoryChanged = true;
}

quint64 LineQueue::submit(LineCommand command, Done done)
{
    // Read before the insert, so busyChanged(true) fires only on the move from idle.
    const bool wasBusy = busy();
    const quint64 id = g_nextId++;
    {
        std::lock_guard lock(m_mutex);
        // A refused command reports id 0, and its done and finished run at once on the caller's
        // thread; the id already drawn is not handed out again.
        if (int(m_waiting.size()) >= kMaxWaiting) {
            const CommandReport report = reportOf(command, 0, Outcome::Busy);
            if (done)
                done(report);
            emit finished(report);
            return 0;
        }
        m_waiting.push_back(Entry{id, std::move(command)});
    }
    // m_open is outside the mutex; ended, which toWindow runs on this object's thread, also reads
    // and changes it.
    m_open.insert(id, std::move(done));
    m_wake.notify_one();
    if (!wasBusy)
        emit busyChanged(true);
    return id;
}

void LineQueue::cancel(quint64 id)
{
    std::lock_guard lock(m_mutex);
    // Id 0, or the running id, only raises the cancel flag, and only while something runs; how the
    // command ends is left to the command and its session.
    if (id == 0 || id == m_lineRunning) {
        if (m_lineRunning)
            m_cancelRunning = true;
        return;
    }
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->id != id)
            continue;
        // Never started: it ends as cancelled with nothing written, in its turn on the window.
        Entry entry = std::move(*it);
        m_waiting.erase(it);
        const CommandReport report = reportOf(entry.command, entry.id, Outcome::Cancelled);
        // Passed through toWindow, so done and finished come after any call already queued for the
        // window.
        toWindow([this, report] { ended(report); });
        return;
    }
}

void LineQueue::toWindow(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void LineQueue::ended(const CommandReport& report)
{
    // A cancelled waiting command can be reported while another runs, so the running id is cleared
    // only by its own report.
    if (m_runningId == report.id)
        m_runningId = 0;
    // take removes the entry, so busy() turns false once the last queued or running command has
    // been reported.
    const Done done = m_open.take(report.id);
    if (done)
        done(report);
    emit finished(report);
    if (!busy())
        emit busyChanged(false);
}

void LineQueue::loop()
{
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(m_mutex);
            // Woken by submit or the destructor; the predicate covers spurious wake-ups.
            m_wake.wait(lock, [this] { return m_stopping.load() || !m_waiting.empty(); });
            if (m_stopping)
                return;
            entry = std::move(m_waiting.front());
            m_waiting.pop_front();
            // Done under the lock that cancel takes, so a cancel either finds the entry still
            // waiting or sees it running, and a cancel for an earlier command is cleared here.
            m_lineRunning = entry.id;
            m_cancelRunning = false;
            // A new factory reaches the link only between commands.
            if (m_factoryChanged) {
                m_link->setPortFactory(m_factory);
                m_factoryChanged = false;
            }
        }
        const quint64 id = entry.id;
        const QString what = entry.command.what;
        // m_runningId is window-side state, so it is set inside the queued call.
        toWindow([this, id, what] {
            m_runningId = id;
            emit started(id, what);
        });
        const CommandReport report = execute(entry);
        {
            std::lock_guard lock(m_mutex);
            // Cleared before the end is posted, so a late cancel of this id finds nothing and
            // cannot raise the flag for the next command.
            m_lineRunning = 0;
        }
        toWindow([this, report] { ended(report); });
    }
}

CommandReport LineQueue::execute(Entry& entry)
{
    const LineCommand& command = entry.command;
    SerialLink& link = *m_link;
    // Each command sets the link from its own LinePlace; empty settings leave the link's last ones
    // in place.
    link.setPortNumber(command.place.portNumber);
    link.setDevicePath(command.place.devicePath);
    if (!command.place.settings.isEmpty())
        link.setSettings(command.place.settings);
    link.beginCommand();

    CommandReport report = reportOf(command, entry.id, Outcome::Refused);

    LineSession session(*this, entry.id, link, *m_prompter, *m_clock, m_cancelRunning);
    // The link calls the session's checkpoint during writes and waits; it is removed before the
    // local session goes away.
    link.setCheckpoint([&session] { return session.checkpoint(); });
    const qint64 before = link.bytesWritten();
    // A command with no run function sends nothing and ends as Refused.
    CommandResult result = command.run ? command.run(session) : CommandResult::of(Outcome::Refused);
    // Done means on the line: the last bytes had their time at the line's rate, and the line is
    // still there.
    link.ClosePort();
    session.hideProgress();
    link.setCheckpoint({});

    // Cancelled and Busy stay as the command gave them. Any other outcome is checked again against
    // the link's state after the port has closed, and it is replaced only when that check differs,
    // so the command's own code survives otherwise.
    if (result.outcome != Outcome::Cancelled && result.outcome != Outcome::Busy) {
        const CommandResult judged = session.result(result.outcome, result.detail);
        if (judged.outcome != result.outcome)
            result = judged;
    }
    report.result = result;
    report.baud = link.baud(); // a device read may have found another rate
    // Counted as a difference, because the link's total runs on across commands.
    report.bytesWritten = link.bytesWritten() - before;
    return report;
}
