/*
 * Serves a SimLine over a pseudo-terminal. start() creates the master and slave, and a worker
 * thread in run() loops on ppoll over the master and a stop eventfd. Each chunk read from the
 * master is stamped on the steady clock and passed to the line under m_mutex. The resulting
 * Transmissions become Pending entries, sorted by due time, which sendDue() writes back once due,
 * while advanceLine() lets automatic closes run out on the same clock. The mutex guards the line,
 * log, pending answers and settings shared with callers on other threads, and m_changed wakes the
 * waiting methods whenever bytes or log lines arrive.
 */
#include "sim/SimPty.h"

#include "link/BaudCode.h"
#include "link/TermiosSpeed.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

// Gives milliseconds since the steady clock's epoch, the scale that clockMs() reports and the
// line's deadlines use, so run() can turn those deadlines back into time points.
qint64 msOf(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Reads errno, so it has to be called right after the failing call, before anything else can
// change it.
QString systemError(const char* step)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
}

// Leaves fd at -1, so a second close, as in stop() after a failed start(), does nothing.
void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

SimPty::SimPty(std::vector<DeviceConfig> devices)
    : m_line(std::move(devices))
{
}

SimPty::~SimPty()
{
    stop();
}

bool SimPty::start(QString* error)
{
    // On any failing step, every descriptor opened so far is closed and reset to -1, leaving the
    // object ready for another start().
    auto fail = [&](const char* step) {
        if (error)
            *error = systemError(step);
        closeFd(m_masterFd);
        closeFd(m_slaveFd);
        closeFd(m_stopFd);
        return false;
    };
    // While the thread is running, a second start is refused without touching the open
    // descriptors.
    if (m_thread.joinable()) {
        if (error)
            *error = QStringLiteral("already started");
        return false;
    }
    m_masterFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_masterFd < 0)
        return fail("posix_openpt");
    // grantpt and unlockpt must both succeed before the slave named by ptsname_r can be opened.
    if (::grantpt(m_masterFd) != 0)
        return fail("grantpt");
    if (::unlockpt(m_masterFd) != 0)
        return fail("unlockpt");
    char name[128];
    if (::ptsname_r(m_masterFd, name, sizeof name) != 0)
        return fail("ptsname_r");
    // Holding the slave open ourselves keeps its settings and spares the master a hang-up each
    // time the program closes the port; it is also where we read the speed the program chose.
    m_slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slaveFd < 0)
        return fail("open slave");
    termios tio{};
    if (::tcgetattr(m_slaveFd, &tio) != 0)
        return fail("tcgetattr");
    // Raw before anyone opens it: no echo back to us and no CR/LF translation of frame bytes.
    ::cfmakeraw(&tio);
    // The slave starts at the first device's speed; it falls back to the default code when there
    // are no devices or that code is invalid.
    const int code = m_line.deviceCount() > 0 ? m_line.device(0).baudCode : kDefaultBaudCode;
    const speed_t speed = termiosSpeed(isBaudCode(code) ? kBaudRates[code] : kBaudRates[kDefaultBaudCode]);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(m_slaveFd, TCSANOW, &tio) != 0)
        return fail("tcsetattr");
    // The master is made non-blocking, so a read or a reply write never stalls the worker thread.
    const int flags = ::fcntl(m_masterFd, F_GETFL);
    if (flags < 0 || ::fcntl(m_masterFd, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail("fcntl");
    // stop() writes to this eventfd to wake the thread out of ppoll.
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0)
        return fail("eventfd");
    {
        // The path is stored under the mutex because slavePath() may run on another thread.
        std::lock_guard lock(m_mutex);
        m_slavePath = QString::fromLocal8Bit(name);
    }
    m_thread = std::thread(&SimPty::run, this);
    return true;
}

void SimPty::stop()
{
    if (m_thread.joinable()) {
        const quint64 one = 1;
        // The write's result is not checked; join() waits until run() sees the eventfd readable
        // and returns. Descriptors are closed only after the join, so the thread never uses one
        // that is closed.
        [[maybe_unused]] const ssize_t n = ::write(m_stopFd, &one, sizeof one);
        m_thread.join();
    }
    closeFd(m_stopFd);
    closeFd(m_slaveFd);
    closeFd(m_masterFd);
}

QString SimPty::slavePath() const
{
    std::lock_guard lock(m_mutex);
    return m_slavePath;
}

int SimPty::readLineBaud() const
{
    termios tio{};
    // Reads the speed the program set on the slave; returns 0 when the slave cannot be queried.
    if (::tcgetattr(m_slaveFd, &tio) != 0)
        return 0;
    return baudOfTermiosSpeed(::cfgetospeed(&tio));
}

void SimPty::run()
{
    QByteArray buffer(65536, '\0');
    for (;;) {
        timespec timeout{};
        bool timed = false;
        {
            // Wake for the next answer due or the next automatic close, whichever comes first.
            std::lock_guard lock(m_mutex);
            std::optional<Clock::time_point> wake;
            // m_pending is kept sorted, so its front is the earliest answer; the line's next
            // close, in steady-clock milliseconds, is turned into a time point, and the earlier of
            // the two sets the wake.
            if (!m_pending.empty())
                wake = m_pending.front().due;
            if (const std::optional<qint64> closeMs = m_line.nextDeadlineMs()) {
                const Clock::time_point closeAt{std::chrono::milliseconds(*closeMs)};
                if (!wake || closeAt < *wake)
                    wake = closeAt;
            }
            if (wake) {
                // A wake time already past gives a zero timeout, so ppoll returns at once.
                const auto wait = std::max(Clock::duration::zero(), *wake - Clock::now());
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
                timeout.tv_sec = time_t(ns / 1000000000);
                timeout.tv_nsec = long(ns % 1000000000);
                timed = true;
            }
        }
        // At line rate the next bytes are taken only once the last ones have crossed the line.
        bool lineBusy = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_lineRate && m_lineFreeAt > Clock::now()) {
                lineBusy = true;
                const auto wait = m_lineFreeAt - Clock::now();
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
                // The timeout is shortened to when the line frees, unless an earlier wake is
                // already set.
                if (!timed || ns < qint64(timeout.tv_sec) * 1000000000 + timeout.tv_nsec) {
                    timeout.tv_sec = time_t(ns / 1000000000);
                    timeout.tv_nsec = long(ns % 1000000000);
                    timed = true;
                }
            }
        }
        // While the line is busy, no events are asked for on the master, so no POLLIN can come
        // back and no read happens on this pass.
        pollfd fds[2] = {{m_masterFd, short(lineBusy ? 0 : POLLIN), 0}, {m_stopFd, POLLIN, 0}};
        const int ready = ::ppoll(fds, 2, timed ? &timeout : nullptr, nullptr);
        // Any ppoll failure other than EINTR ends the thread.
        if (ready < 0 && errno != EINTR)
            return;
        // A readable stop eventfd ends the thread; answers not yet due are never sent.
        if (fds[1].revents & POLLIN)
            return;
        if (fds[0].revents & POLLIN) {
            // m_reading covers the gap between the read emptying the pty queue and the line acting
            // on the bytes, so waitUntilAllRead() does not see zero unread bytes too early.
            m_reading = true;
            // The speed is read again for each chunk, so a speed the program changes between
            // writes applies to the next chunk.
            const int baud = readLineBaud();
            const size_t want = readSize(baud, buffer.size());
            const ssize_t n = ::read(m_masterFd, buffer.data(), want);
            if (n > 0) {
                const QByteArray bytes = buffer.left(int(n));
                QStringList lines;
                std::function<void(const QString&)> sink;
                {
                    std::lock_guard lock(m_mutex);
                    m_received += bytes;
                    m_lastBaud = baud;
                    const Clock::time_point arrived = Clock::now();
                    // Each byte takes ten bits; for example, 12 bytes at 9600 baud take
                    // 12*10*1000000/9600 = 12500 us. Counting from the later of arrival and the
                    // previous free time makes back-to-back chunks queue up.
                    if (m_lineRate && baud > 0)
                        m_lineFreeAt = std::max(m_lineFreeAt, arrived) +
                                       std::chrono::microseconds(qint64(n) * 10 * 1000000 / baud);
                    const qint64 arrivedMs = msOf(arrived);
                    m_line.receive(bytes, baud, arrivedMs);
                    lines = m_line.takeLog();
                    m_log += lines;
                    // Due times come back on the line's millisecond clock; their offset from
                    // arrivedMs is added to the exact arrival time point, together with the answer
                    // delay.
                    for (Transmission& t : m_line.takeTransmissions())
                        m_pending.push_back(
                            {arrived + std::chrono::milliseconds(t.dueMs - arrivedMs) + m_answerDelay, std::move(t.bytes)});
                    std::stable_sort(m_pending.begin(), m_pending.end(),
                                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
                    // The sink is copied under the lock and called after the lock is released, so
                    // a sink that calls back into SimPty does not block on the mutex this thread
                    // holds.
                    sink = m_sink;
                }
                m_changed.notify_all();
                if (sink) {
                    for (const QString& line : lines)
                        sink(line);
                }
            }
            m_reading = false;
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Cannot happen while we hold the slave open; do not spin if it does.
            pollfd stop{m_stopFd, POLLIN, 0};
            ::poll(&stop, 1, 10);
        }
        // Due answers are sent and closes advanced after every wake, whether the wake came from
        // bytes or from a timeout.
        sendDue();
        advanceLine();
    }
}

size_t SimPty::readSize(int baud, qsizetype bufferSize) const
{
    std::lock_guard lock(m_mutex);
    if (!m_lineRate || baud <= 0)
        return size_t(bufferSize);
    // What the line carries in about 10 ms: small steps, so the bytes arrive evenly.
    return size_t(std::clamp<qsizetype>(baud / 1000, 1, bufferSize));
}

void SimPty::advanceLine()
{
    QStringList lines;
    {
        std::lock_guard lock(m_mutex);
        // The log lines are taken under the lock and published after it is released, because
        // publish() takes the lock itself.
        m_line.advance(msOf(Clock::now()));
        lines = m_line.takeLog();
    }
    publish(lines);
}

void SimPty::publish(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    std::function<void(const QString&)> sink;
    {
        std::lock_guard lock(m_mutex);
        m_log += lines;
        sink = m_sink;
    }
    m_changed.notify_all();
    if (sink) {
        for (const QString& line : lines)
            sink(line);
    }
}

void SimPty::sendDue()
{
    std::vector<Pending> due;
    {
        std::lock_guard lock(m_mutex);
        const Clock::time_point now = Clock::now();
        // m_pending is sorted by due time, so the due entries form a prefix; they are moved out
        // under the lock and written without it.
        auto end = std::find_if(m_pending.begin(), m_pending.end(), [now](const Pending& p) { return p.due > now; });
        due.assign(std::make_move_iterator(m_pending.begin()), std::make_move_iterator(end));
        m_pending.erase(m_pending.begin(), end);
    }
    QStringList lines;
    for (const Pending& t : due) {
        // Replies are small; a slave input queue too full to take one means nobody is listening.
        const ssize_t n = ::write(m_masterFd, t.bytes.constData(), size_t(t.bytes.size()));
        // A short or failed write on the non-blocking master loses the rest of that reply; the
        // loss is logged, not retried.
        if (n != t.bytes.size())
            lines << QStringLiteral("reply lost: the line took %1 of %2 bytes").arg(std::max<ssize_t>(n, 0)).arg(t.bytes.size());
    }
    publish(lines);
}

void SimPty::setFault(Fault fault, int lateMs)
{
    std::lock_guard lock(m_mutex);
    m_line.setFault(fault, lateMs);
}

void SimPty::setDeviceFault(int index, Fault fault, int lateMs)
{
    std::lock_guard lock(m_mutex);
    m_line.setDeviceFault(index, fault, lateMs);
}

void SimPty::setAnswerDelayUs(int us)
{
    std::lock_guard lock(m_mutex);
    // Negative delays are clamped to 0.
    m_answerDelay = std::chrono::microseconds(std::max(0, us));
}

void SimPty::setLineRate(bool on)
{
    std::lock_guard lock(m_mutex);
    m_lineRate = on;
}

void SimPty::setStoreTimeMs(int ms)
{
    std::lock_guard lock(m_mutex);
    m_line.setStoreTimeMs(ms);
}

void SimPty::setReportGapMs(int ms)
{
    std::lock_guard lock(m_mutex);
    m_line.setReportGapMs(ms);
}

QByteArray SimPty::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool SimPty::waitForReceived(int byteCount, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // Waits on m_changed, which run() and publish() notify; the predicate is rechecked under the
    // lock on every wake.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= byteCount; });
}

bool SimPty::waitUntilAllRead(int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int unread = 0;
        // Polls the master's unread byte count every 2 ms instead of waiting on m_changed; it
        // returns false once the master is closed or the deadline passes.
        if (m_masterFd < 0 || ::ioctl(m_masterFd, FIONREAD, &unread) != 0)
            return false;
        // Both must hold: nothing left in the pty and no chunk between its read and the line
        // acting on it.
        if (unread == 0 && !m_reading)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

QStringList SimPty::log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

bool SimPty::waitForLog(const QString& fragment, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // Searches the whole log, so a fragment logged before the call also counts.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::any_of(m_log.begin(), m_log.end(), [&](const QString& line) { return line.contains(fragment); });
    });
}

void SimPty::setLogSink(std::function<void(const QString&)> sink)
{
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

std::vector<DeviceState> SimPty::devices() const
{
    std::lock_guard lock(m_mutex);
    return m_line.devices();
}

DeviceState SimPty::device(int index) const
{
    std::lock_guard lock(m_mutex);
    return m_line.device(index);
}

qint64 SimPty::clockMs()
{
    return msOf(Clock::now());
}

int SimPty::lineBaud() const
{
    std::lock_guard lock(m_mutex);
    return m_lastBaud;
}

} // namespace sim
