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
// It lives on the line thread of its port and blocks there: writes, drains and reply waits pass a
// checkpoint every few tens of milliseconds, where a cancelled command ends. A failed write is
// shown once, closes the port and fails every further write and wait of the command, so nothing is
// recorded as sent.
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
    // The device path for the port number, fixed by the command (the window's port map is not read
    // from the line thread); empty: the port map's.
    void setDevicePath(const QString& path) { m_devicePath = path; }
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
    // `boundMs` (when positive) bounds the whole wait more tightly, for a long reply whose bytes may
    // trickle in.
    QString ReceiveReply(int count, int timeoutMs, int lineAllowanceMs = 0, int boundMs = 0);
    // How far the reply wait under way has got: bytes counted of those awaited.
    int replySeen() const { return m_replySeen; }
    int replyCount() const { return m_replyCount; }
    QByteArray LastReplyBytes() const { return m_lastReply; }
    // The answers to a broadcast that each device acknowledges with one byte `ack`: the number of
    // devices that did (a bus may hold one or many), 0 when none answered, -1 when anything but
    // acknowledgements came. The first answer may take `timeoutMs` (plus `lineAllowanceMs`, as for
    // ReceiveReply); the wait ends once the line has been quiet a moment after an answer, and never
    // later than the time-out and allowance from its start, however noisy the line. The bytes are
    // kept in LastReplyBytes.
    // `settleMs` replaces that quiet time; 0 ends the wait as soon as an answer is in (the caller
    // then checks what comes late with TakeLateInput).
    int ReceiveAcknowledgements(char ack, int timeoutMs, int lineAllowanceMs = 0, int settleMs = -1);
    // Every answer of a broadcast that each device answers with `unitBytes` bytes: what came until
    // the line was quiet a moment after the first answer (empty when nothing came in time). Bounded
    // like ReceiveAcknowledgements.
    QByteArray ReceiveAnswers(int unitBytes, int timeoutMs, int lineAllowanceMs = 0);
    // What arrived since the last wait, without waiting: late answers of other devices.
    QByteArray TakeLateInput();

    // Milliseconds `bytes` take on the line at the current rate (ten bits a byte).
    int msOnLine(qint64 bytes) const;
    // What the last write may still need on the line, estimated from the time since it began.
    int msStillOnLine() const;
    TransferEstimate transfer() const;
    // Every byte written since the program started; the status line takes differences of it.
    qint64 bytesWritten() const { return m_bytesWritten; }
    // True once a write of the current command failed, or it was cancelled.
    bool failed() const { return m_failed; }
    // The comm-error code of that failure; 0 when none or when the command was cancelled.
    int failureCode() const { return m_failureCode; }
    bool cancelled() const { return m_cancelled; }
    // A new command: the failure of the one before is not its own.
    void beginCommand();
    // Waits until the last write has had the time it needs at the line's rate to leave, and checks
    // that the line is still there (a network connection can drop with its bytes in the server's
    // buffer). False, with the failure shown, when it went away; false when cancelled.
    bool SettleOnLine();

    void ShowCommError(int code);

    // Called once for every reply byte counted and every few tens of milliseconds while the link
    // writes or waits; false cancels the command there (the port is closed, nothing is shown).
    void setCheckpoint(std::function<bool()> checkpoint) { m_checkpoint = std::move(checkpoint); }
    // Runs before the "port does not exist" message, so the port list can fall back to "关闭".
    void setPortMissingHandler(std::function<void()> handler) { m_portMissing = std::move(handler); }

private:
    int openQuietly();
    void fail(int code);
    // False once the command has been cancelled.
    bool checkpoint();
    QByteArray collectAnswers(int timeoutMs, int lineAllowanceMs, int settleMs);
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
    bool m_cancelled = false;
    bool m_settling = false;
    int m_failureCode = 0;
    QString m_devicePath;
    qint64 m_bytesWritten = 0;
    qint64 m_writeTotal = 0;
    qint64 m_writeHanded = 0;
    qint64 m_writeStartMs = 0;
    qint64 m_lastPending = 0;
    int m_replySeen = 0;
    int m_replyCount = 0; // of the handed bytes, those the port still held at the last look
    std::function<bool()> m_checkpoint;
    std::function<void()> m_portMissing;
};

// Two upper-case hex digits per byte.
QString toHexText(const QByteArray& bytes);
// The inverse; an odd length or a non-hex digit gives an empty array and *ok = false.
QByteArray fromHexText(const QString& hex, bool* ok = nullptr);
