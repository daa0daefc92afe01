#include "link/SerialLink.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "link/CommErrorTable.h"
#include "link/PortMap.h"

SerialLink::SerialLink(const PortMap& ports, Prompter& prompter, Clock& clock)
    : m_ports(ports), m_prompter(prompter), m_clock(clock)
{
}

int SerialLink::baud() const
{
    return m_settings.section(QLatin1Char(','), 0, 0).toInt();
}

QString SerialLink::devicePath() const
{
    return m_ports.devicePath(m_portNumber);
}

int SerialLink::openQuietly()
{
    if (m_port.isOpen())
        return CommError::None;
    return m_port.open(devicePath(), baud());
}

bool SerialLink::OpenPort()
{
    return OpenPortReported() == CommError::None;
}

int SerialLink::OpenPortReported()
{
    const int code = openQuietly();
    if (code != CommError::None)
        ShowCommError(code);
    return code;
}

void SerialLink::ClosePort()
{
    m_port.close();
}

void SerialLink::WriteBytes(const QByteArray& bytes)
{
    // Whatever the line brought before this command is stale. Discarding it here rather than when
    // the reply wait starts keeps a quick device's answer, which may arrive before the wait does.
    m_port.discardInput();
    m_port.write(bytes);
    m_replyMayBeWaiting = true;
}

void SerialLink::DrainOutput()
{
    m_port.drain();
}

QString SerialLink::ReceiveReply(int count, int timeoutMs)
{
    m_lastReply = QByteArray(count, '\0');
    if (!m_replyMayBeWaiting)
        m_port.discardInput();
    m_replyMayBeWaiting = false;

    qint64 mark = m_clock.nowMs();
    int seen = 0;
    for (;;) {
        const int waiting = m_port.inputCount();
        if (waiting == count)
            break;
        if (waiting > seen) {
            // The wait restarts for each byte counted, one per pass, however many arrived.
            ++seen;
            mark = m_clock.nowMs();
            if (m_pump)
                m_pump();
            continue;
        }
        const qint64 idle = m_clock.nowMs() - mark;
        if (idle > timeoutMs) {
            m_port.discardInput();
            return QStringLiteral("Err");
        }
        m_port.waitForInput(int(timeoutMs - idle + 1));
    }

    const QByteArray input = m_port.takeInput();
    m_lastReply = input;
    m_port.discardInput();
    return toHexText(input.left(count));
}

void SerialLink::ShowCommError(int code)
{
    if (code == CommError::None)
        return;
    if (code == CommError::PortMissing && m_portMissing)
        m_portMissing();
    m_prompter.critical(commErrorText(code, devicePath()), QStringLiteral("错误"));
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
