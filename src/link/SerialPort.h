#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// One line to the devices: a kernel tty (a real port or a pseudo-terminal) or a network serial
// server. The link talks only to this interface, so tests can hand it a port that fails after some
// bytes or that runs on a test clock.
//
// Errors are codes of the comm-error table. Every call is made from the window's thread.
class SerialPort
{
public:
    virtual ~SerialPort() = default;

    // 0 or a comm-error code; the port stays closed on failure.
    virtual int open(const QString& path, int baud) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Hands over as many of the bytes as the port takes within timeoutMs (0: only what it takes
    // at once) and returns their count, possibly 0. -1 on a failure; lastError() then says which.
    virtual qint64 write(const char* data, qint64 size, int timeoutMs) = 0;
    // Bytes handed over that have not left on the line yet, as far as the port can tell.
    virtual int outputPending() = 0;
    // Waits for the last byte to leave once outputPending() is 0 (the UART's shift register).
    virtual void drain() = 0;

    // Bytes received and not yet taken.
    virtual int inputCount() = 0;
    virtual void discardInput() = 0;
    virtual QByteArray takeInput() = 0;
    // Blocks until more bytes arrive or timeoutMs passes; false on time-out or when the line is
    // gone (then lastError() is set and the call still sleeps out its time, never spinning).
    virtual bool waitForInput(int timeoutMs) = 0;

    // The comm-error code of the last failure: the adapter vanished, a write failed.
    virtual int lastError() const = 0;
    // What the message of a failed open names besides the path (the node's group for AccessDenied,
    // the program holding the port for PortHeld).
    virtual QStringList errorDetails() const { return {}; }
    // False where the line's speed is fixed elsewhere (a raw network serial server).
    virtual bool setsLineSpeed() const { return true; }
};

// The most input a port keeps: a little more than the longest answer of a device (a caption report
// of 65,574 bytes). A line that sends more (noise, a server streaming garbage) loses the oldest.
inline constexpr qsizetype kInputCapBytes = 72 * 1024;

// Makes the port for a device path; the link asks for a new one at every open.
using PortFactory = std::function<std::unique_ptr<SerialPort>(const QString& path)>;

// The port for a path as operators write it: "tcp://HOST:PORT" a raw network serial server,
// "rfc2217://HOST:PORT" one that sets the line's speed on request (RFC 2217), anything else a
// device node.
std::unique_ptr<SerialPort> makeSerialPort(const QString& path);
