#pragma once

#include "link/TtyPort.h"

#include <QByteArray>
#include <QString>

#include <functional>

class Clock;
class PortMap;
class Prompter;

// The program's one serial port. Half-duplex and polled: a command is written, drained, and
// where it has a reply, exactly that many bytes are awaited. Between commands the port is closed
// so other programs may use it.
class SerialLink
{
public:
    SerialLink(const PortMap& ports, Prompter& prompter, Clock& clock);

    int portNumber() const { return m_portNumber; }
    void setPortNumber(int com) { m_portNumber = com; }
    // "115200,N,8,1"; takes effect at the next open.
    QString settings() const { return m_settings; }
    void setSettings(const QString& settings) { m_settings = settings; }
    int baud() const;
    QString devicePath() const;

    // Opens the port when it is closed; a failure is shown and false returned.
    bool OpenPort();
    // The same, returning 0 or the error code (already shown).
    int OpenPortReported();
    void ClosePort();
    bool isOpen() const { return m_port.isOpen(); }

    void WriteBytes(const QByteArray& bytes);
    void DrainOutput();
    // Exactly `count` reply bytes as upper-case hex text, or "Err" when they do not arrive with
    // gaps of at most `timeoutMs`. Only bytes that came after the last command was written count
    // (the first wait after a write); a second wait without a write starts from an empty input.
    QString ReceiveReply(int count, int timeoutMs);
    QByteArray LastReplyBytes() const { return m_lastReply; }

    void ShowCommError(int code);

    // Lets pending window events run; called once for every reply byte counted.
    void setEventPump(std::function<void()> pump) { m_pump = std::move(pump); }
    // Runs before the "port does not exist" message, so the port list can fall back to "关闭".
    void setPortMissingHandler(std::function<void()> handler) { m_portMissing = std::move(handler); }

private:
    int openQuietly();

    const PortMap& m_ports;
    Prompter& m_prompter;
    Clock& m_clock;
    TtyPort m_port;
    int m_portNumber = 1;
    QString m_settings = QStringLiteral("115200,N,8,1");
    QByteArray m_lastReply;
    bool m_replyMayBeWaiting = false; // a command was written since the last reply wait
    std::function<void()> m_pump;
    std::function<void()> m_portMissing;
};

// Two upper-case hex digits per byte.
QString toHexText(const QByteArray& bytes);
// The inverse; an odd length or a non-hex digit gives an empty array and *ok = false.
QByteArray fromHexText(const QString& hex, bool* ok = nullptr);
