#include "link/SerialLink.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "link/CommErrorTable.h"
#include "link/PortMap.h"

#include <algorithm>

namespace {

// The longest the link goes without passing a checkpoint, where a cancel ends the command.
constexpr int kPumpIntervalMs = 50;
// A UART's kernel buffer: a write may see no progress while this much drains at the line's rate.
constexpr qint64 kKernelBufferBytes = 4096;
// Added to every bound measured in line time, for the adapter and the scheduler.
constexpr int kStallMarginMs = 2000;

} // namespace

SerialLink::SerialLink(const PortMap& ports, Prompter& prompter, Clock& clock)
    : m_ports(ports), m_prompter(prompter), m_clock(clock), m_factory(makeSerialPort)
{
}

SerialLink::~SerialLink() = default;

int SerialLink::baud() const
{
    return m_settings.section(QLatin1Char(','), 0, 0).toInt();
}

QString SerialLink::devicePath() const
{
    return m_devicePath.isEmpty() ? m_ports.devicePath(m_portNumber) : m_devicePath;
}

qint64 SerialLink::now() const
{
    return m_clock.nowMs();
}

bool SerialLink::checkpoint()
{
    if (m_cancelled)
        return false;
    if (!m_checkpoint || m_checkpoint())
        return true;
    // Cancelled: the operator asked for it, so no message; the rest of the command fails quietly.
    m_cancelled = true;
    m_failed = true;
    ClosePort();
    return false;
}

void SerialLink::beginCommand()
{
    m_failed = false;
    m_cancelled = false;
    m_failureCode = 0;
    m_replyMayBeWaiting = false;
    m_writeTotal = 0;
    m_writeHanded = 0;
}

bool SerialLink::SettleOnLine()
{
    if (m_failed)
        return false;
    while (isOpen()) {
        const int left = msStillOnLine();
        // Looking at the input only to learn whether the line is still there; what arrives stays.
        if (left > 0)
            m_port->waitForInput(std::min(left, kPumpIntervalMs));
        else
            m_port->inputCount();
        if (connectionLost() || !checkpoint())
            return false;
        if (m_port->lastError() == CommError::PortMissing) {
            fail(CommError::PortMissing);
            return false;
        }
        if (left <= 0)
            break;
    }
    return !m_failed;
}

int SerialLink::openQuietly()
{
    if (isOpen())
        return CommError::None;
    m_port = m_factory(devicePath());
    const int code = m_port->open(devicePath(), baud());
    m_errorDetails = code == CommError::None ? QStringList() : m_port->errorDetails();
    if (code == CommError::None && !m_cancelled) {
        m_failed = false; // a new command
        m_failureCode = 0;
    }
    return code;
}

bool SerialLink::OpenPort()
{
    return OpenPortReported() == CommError::None;
}

int SerialLink::OpenPortReported()
{
    const int code = openQuietly();
    if (code != CommError::None) {
        m_failureCode = code;
        ShowCommError(code);
    }
    return code;
}

void SerialLink::ClosePort()
{
    if (!m_port || !m_port->isOpen())
        return;
    // Settling passes checkpoints, and whatever runs there may close the port itself.
    if (!m_failed && m_writeTotal > 0 && !m_settling) {
        m_settling = true;
        SettleOnLine();
        m_settling = false;
    }
    m_writeTotal = 0;
    if (m_port)
        m_port->close();
}

bool SerialLink::setsLineSpeed() const
{
    return m_factory(devicePath())->setsLineSpeed();
}

bool SerialLink::connectionLost()
{
    // Only a dropped network connection ends a wait early: a reply time-out keeps its meaning, and
    // the caller's own message, for every other kind of line.
    if (!m_port || m_port->lastError() != CommError::ConnectionDropped)
        return false;
    fail(CommError::ConnectionDropped);
    return true;
}

void SerialLink::fail(int code)
{
    // An unplugged adapter fails every call that follows; the operator hears of it once.
    const bool first = !m_failed;
    m_failed = true;
    if (first)
        m_failureCode = code;
    ClosePort();
    if (first)
        ShowCommError(code);
}

int SerialLink::msOnLine(qint64 bytes) const
{
    const int rate = std::max(baud(), 1);
    return int(std::min<qint64>(bytes * 10 * 1000 / rate, std::numeric_limits<int>::max()));
}

int SerialLink::msStillOnLine() const
{
    const qint64 elapsed = now() - m_writeStartMs;
    return int(std::max<qint64>(0, msOnLine(m_writeTotal) - elapsed));
}

TransferEstimate SerialLink::transfer() const
{
    TransferEstimate t;
    t.total = m_writeTotal;
    const qint64 elapsed = std::max<qint64>(0, now() - m_writeStartMs);
    const qint64 byTime = elapsed * std::max(baud(), 1) / 10 / 1000;
    // Bytes still in the port's buffer have not reached the devices: a device that stopped reading
    // holds the count where it is.
    const qint64 left = std::max<qint64>(0, m_writeHanded - m_lastPending);
    t.onLine = std::min({left, byTime, m_writeTotal});
    t.msLeft = msOnLine(m_writeTotal - t.onLine);
    return t;
}

bool SerialLink::WriteBytes(const QByteArray& bytes)
{
    if (m_failed)
        return false;
    if (!isOpen()) {
        fail(CommError::PortNotOpen);
        return false;
    }
    // Whatever the line brought before this command is stale. Discarding it here rather than when
    // the reply wait starts keeps a quick device's answer, which may arrive before the wait does.
    m_port->discardInput();
    m_writeTotal = bytes.size();
    m_writeHanded = 0;
    m_lastPending = 0;
    m_writeStartMs = now();
    m_replyMayBeWaiting = true;

    const int stallLimitMs = msOnLine(kKernelBufferBytes) + kStallMarginMs;
    qint64 lastProgressMs = now();
    while (m_writeHanded < m_writeTotal) {
        const qint64 n =
            m_port->write(bytes.constData() + m_writeHanded, m_writeTotal - m_writeHanded, kPumpIntervalMs);
        if (n < 0) {
            fail(m_port->lastError());
            return false;
        }
        if (n > 0) {
            m_writeHanded += n;
            m_bytesWritten += n;
            m_lastPending = m_port->outputPending();
            lastProgressMs = now();
        } else if (now() - lastProgressMs > stallLimitMs) {
            fail(CommError::WriteStalled);
            return false;
        }
        if (m_writeHanded < m_writeTotal) {
            if (!checkpoint())
                return false;
            if (!isOpen()) {
                fail(CommError::PortNotOpen);
                return false;
            }
        }
    }
    return true;
}

bool SerialLink::DrainOutput()
{
    if (m_failed)
        return false;
    if (!isOpen())
        return true;
    int last = m_port->outputPending();
    if (connectionLost())
        return false;
    qint64 lastProgressMs = now();
    const int stallLimitMs = msOnLine(kKernelBufferBytes) + kStallMarginMs;
    while (last > 0) {
        m_clock.pause(std::min(kPumpIntervalMs, std::max(1, msOnLine(last))));
        if (!checkpoint())
            return false;
        if (!isOpen())
            return true;
        const int pending = m_port->outputPending();
        m_lastPending = pending;
        if (connectionLost())
            return false;
        if (pending < last) {
            last = pending;
            lastProgressMs = now();
        } else if (now() - lastProgressMs > stallLimitMs) {
            fail(CommError::WriteStalled);
            return false;
        }
    }
    m_port->drain();
    m_lastPending = 0;
    return true;
}

QString SerialLink::ReceiveReply(int count, int timeoutMs, int lineAllowanceMs, int boundMs)
{
    m_replySeen = 0;
    m_replyCount = count;
    const QString timedOut = QStringLiteral("Err");
    m_lastReply = QByteArray(count, '\0');
    if (m_failed || !isOpen())
        return timedOut;
    if (!m_replyMayBeWaiting)
        m_port->discardInput();
    m_replyMayBeWaiting = false;

    const qint64 start = now();
    qint64 bound = qint64(count + 1) * timeoutMs + lineAllowanceMs;
    if (boundMs > 0)
        bound = std::min<qint64>(bound, boundMs);
    qint64 mark = start;
    int allowance = lineAllowanceMs; // until the first byte is counted
    int seen = 0;
    for (;;) {
        const int waiting = m_port->inputCount();
        if (waiting == count)
            break;
        if (waiting > seen) {
            // The wait restarts for each byte counted, one per pass, however many arrived.
            ++seen;
            m_replySeen = seen;
            mark = now();
            allowance = 0;
            if (!checkpoint())
                return timedOut;
        } else {
            const qint64 idle = now() - mark;
            if (idle > timeoutMs + allowance)
                break;
            m_port->waitForInput(int(std::min<qint64>(timeoutMs + allowance - idle + 1, kPumpIntervalMs)));
            if (connectionLost() || !checkpoint())
                return timedOut;
        }
        // A port closed under the wait, or a line that goes on and on, ends it.
        if (!isOpen() || now() - start > bound) {
            if (isOpen())
                m_port->discardInput();
            return timedOut;
        }
    }
    if (m_port->inputCount() != count) {
        m_port->discardInput();
        return timedOut;
    }

    const QByteArray input = m_port->takeInput();
    m_lastReply = input;
    m_port->discardInput();
    return toHexText(input.left(count));
}

int SerialLink::ReceiveAcknowledgements(char ack, int timeoutMs, int lineAllowanceMs, int settleMs)
{
    m_lastReply = collectAnswers(timeoutMs, lineAllowanceMs, settleMs >= 0 ? settleMs : 100 + msOnLine(2));
    if (m_lastReply.isEmpty())
        return 0;
    for (char c : std::as_const(m_lastReply)) {
        if (c != ack)
            return -1;
    }
    return int(m_lastReply.size());
}

QByteArray SerialLink::ReceiveAnswers(int unitBytes, int timeoutMs, int lineAllowanceMs)
{
    // Quiet for a little longer than one answer takes on the line: the next device has begun by
    // then. Kept short, since a held nudge repeats after each answer.
    m_lastReply = collectAnswers(timeoutMs, lineAllowanceMs, 20 + msOnLine(unitBytes + 1));
    return m_lastReply;
}

QByteArray SerialLink::TakeLateInput()
{
    if (m_failed || !isOpen())
        return {};
    return m_port->takeInput();
}

QByteArray SerialLink::collectAnswers(int timeoutMs, int lineAllowanceMs, int settleMs)
{
    if (m_failed || !isOpen())
        return {};
    if (!m_replyMayBeWaiting)
        m_port->discardInput();
    m_replyMayBeWaiting = false;

    // The devices on a bus answer a broadcast one after another; once the line has been quiet this
    // long after an answer, no further device is coming.
    const qint64 deadline = now() + timeoutMs + lineAllowanceMs;
    qint64 lastAnswer = -1;
    int seen = 0;
    for (;;) {
        const int waiting = m_port->inputCount();
        if (waiting > seen) {
            seen = waiting;
            lastAnswer = now();
            if (!checkpoint())
                return {};
        }
        const qint64 t = now();
        if (t >= deadline || (lastAnswer >= 0 && t - lastAnswer >= settleMs))
            break;
        const qint64 left = lastAnswer >= 0 ? std::min(deadline, lastAnswer + settleMs) - t : deadline - t;
        m_port->waitForInput(int(std::min<qint64>(left, kPumpIntervalMs)));
        if (connectionLost() || !checkpoint())
            return {};
        if (!isOpen())
            return {};
    }
    QByteArray answers = m_port->takeInput();
    m_port->discardInput();
    return answers;
}

void SerialLink::ShowCommError(int code)
{
    if (code == CommError::None)
        return;
    if (code == CommError::PortMissing && m_portMissing)
        m_portMissing();
    m_prompter.critical(commErrorText(code, devicePath(), m_errorDetails), QStringLiteral("错误"));
}

QString toHexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray fromHexText(const QString& hex, bool* ok)
{
    bool valid = hex.size() % 2 == 0;
    for (QChar c : hex) {
        const char16_t u = c.unicode();
        valid = valid && ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f'));
    }
    if (ok)
        *ok = valid;
    return valid ? QByteArray::fromHex(hex.toLatin1()) : QByteArray();
}
