#pragma once

#include <QByteArray>
#include <QString>

// A kernel tty (a real serial port or a pseudo-terminal) in raw 8N1 mode.
// Input is moved from the kernel into our own buffer, so waiting for *new* bytes with poll()
// never spins on bytes we have already seen.
class TtyPort
{
public:
    TtyPort() = default;
    ~TtyPort();
    TtyPort(const TtyPort&) = delete;
    TtyPort& operator=(const TtyPort&) = delete;

    // Returns 0 or a code of the comm-error table.
    int open(const QString& path, int baud);
    // The comm-error code for an errno of open(2): a missing node, a node the user may not open,
    // a port another program holds exclusively, anything else.
    static int openErrorCode(int err);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Queues the bytes for sending; returns once the kernel holds them all.
    bool write(const QByteArray& bytes);
    // Waits until the kernel has sent every queued byte.
    void drain();

    // Bytes received and not yet taken, after collecting what the kernel holds.
    int inputCount();
    void discardInput();
    QByteArray takeInput();
    // Blocks until more bytes arrive or timeoutMs passes; false on time-out.
    bool waitForInput(int timeoutMs);

private:
    void collect();

    int m_fd = -1;
    QByteArray m_input;
};
