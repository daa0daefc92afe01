#pragma once

#include "link/BaudCode.h"
#include "link/SerialPort.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class Clock;
class PortMap;
class Prompter;

// How far the last write has got on the line, for a progress display. Estimated from the line's
// rate where the port cannot tell (a pseudo-terminal, a network server).
struct TransferEstimate
{
    qint64 total = 0;  // bytes of the last write
    qint64 onLine = 0; // of these, the bytes already sent at the line's rate
    int msLeft = 0;    // what the rest still needs at the line's rate
};

// The program's one serial port. Half-duplex and polled: a command is written, drained, and
// where it has a reply, exactly that many bytes are awaited. Between commands the port is closed
// so other programs may use it.
//
// No call blocks the window without bound: writes, drains and reply waits let pending window
// events run every few tens of milliseconds (the one-command guard of the window keeps a second
// command out meanwhile). A failed write is shown once, closes the port and fails every further
// write and wait of the command, so nothing is recorded as sent.
class SerialLink
{
public:
    SerialLink(const PortMap& ports, Prompter& prompter, Clock& clock);
    ~SerialLink();

    int portNumber() const { return m_portNumber; }
    void setPortNumber(int com) { m_portNumber = com; }
    // "115200,N,8,1"; takes effect at the next open.
    QString settings() const { return m_settings; }
    void setSettings(const QString& settings) { m_settings = settings; }
    int baud() const;
    QString devicePath() const;
    const PortMap& ports() const { return m_ports; }
    // Tests hand in ports of their own; the program uses makeSerialPort.
    void setPortFactory(PortFactory factory) { m_factory = std::move(factory); }

    // Opens the port when it is closed; a failure is shown and false returned.
    bool OpenPort();
    // The same, returning 0 or the error code (already shown).
    int OpenPortReported();
    void ClosePort();
    bool isOpen() const { return m_port && m_port->isOpen(); }
    // False when the port's speed is set at its far end (a raw network serial server).
    bool setsLineSpeed() const;

    // Hands the bytes to the port and returns once it has taken them all. False when the write
    // failed or stalled (the error is shown, the port closed).
    bool WriteBytes(const QByteArray& bytes);
    // Waits until every byte has left the port. False after a failure, as WriteBytes.
    bool DrainOutput();
    // Exactly `count` reply bytes as upper-case hex text, or "Err" when they do not arrive with
    // gaps of at most `timeoutMs`. The first byte may take `lineAllowanceMs` longer (the time the
    // last write still needs on the line: a device answers a data block only after storing it).
    // Only bytes that came after the last command was written count (the first wait after a
    // write); a second wait without a write starts from an empty input. The whole wait never takes
    // longer than (count + 1) time-outs plus the allowance, however noisy the line.
    QString ReceiveReply(int count, int timeoutMs, int lineAllowanceMs = 0);
    QByteArray LastReplyBytes() const { return m_lastReply; }
    // The answers to a broadcast that each device acknowledges with one byte `ack`: the number of
    // devices that did (a bus may hold one or many), 0 when none answered, -1 when anything but
    // acknowledgements came. The first answer may take `timeoutMs` (plus `lineAllowanceMs`, as for
    // ReceiveReply); the wait ends once the line has been quiet a moment after an answer, and never
    // later than the time-out and allowance from its start, however noisy the line. The bytes are
    // kept in LastReplyBytes.
    int ReceiveAcknowledgements(char ack, int timeoutMs, int lineAllowanceMs = 0);

    // Milliseconds `bytes` take on the line at the current rate (ten bits a byte).
    int msOnLine(qint64 bytes) const;
    // What the last write may still need on the line, estimated from the time since it began.
    int msStillOnLine() const;
    TransferEstimate transfer() const;
    // Every byte written since the program started; the status line takes differences of it.
    qint64 bytesWritten() const { return m_bytesWritten; }
    // True once a write of the current command failed.
    bool failed() const { return m_failed; }

    void ShowCommError(int code);

    // Lets pending window events run; called once for every reply byte counted and every few tens
    // of milliseconds while the link waits.
    void setEventPump(std::function<void()> pump) { m_pump = std::move(pump); }
    // Runs before the "port does not exist" message, so the port list can fall back to "关闭".
    void setPortMissingHandler(std::function<void()> handler) { m_portMissing = std::move(handler); }

private:
    int openQuietly();
    void fail(int code);
    void pump();
    // True (and the failure shown) when the network connection went away during a wait.
    bool connectionLost();
    qint64 now() const;

    const PortMap& m_ports;
    Prompter& m_prompter;
    Clock& m_clock;
    PortFactory m_factory;
    std::unique_ptr<SerialPort> m_port;
    int m_portNumber = 1;
    QString m_settings = settingsText(kDefaultBaudCode);
    QByteArray m_lastReply;
    QStringList m_errorDetails; // of the last failed open
    bool m_replyMayBeWaiting = false; // a command was written since the last reply wait
    bool m_failed = false;
    qint64 m_bytesWritten = 0;
    qint64 m_writeTotal = 0;
    qint64 m_writeHanded = 0;
    qint64 m_writeStartMs = 0;
    std::function<void()> m_pump;
    std::function<void()> m_portMissing;
};

// Two upper-case hex digits per byte.
QString toHexText(const QByteArray& bytes);
// The inverse; an odd length or a non-hex digit gives an empty array and *ok = false.
QByteArray fromHexText(const QString& hex, bool* ok = nullptr);
