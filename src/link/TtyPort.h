#pragma once

#include "link/SerialPort.h"

#include <QByteArray>
#include <QString>

// A kernel tty (a real serial port or a pseudo-terminal) in raw 8N1 mode.
// Input is moved from the kernel into our own buffer, so waiting for *new* bytes with poll()
// never spins on bytes we have already seen. Writes never block the caller for longer than it
// asks: the descriptor is non-blocking and writability is awaited with poll().
class TtyPort final : public SerialPort
{
public:
    TtyPort() = default;
    ~TtyPort() override;
    TtyPort(const TtyPort&) = delete;
    TtyPort& operator=(const TtyPort&) = delete;

    int open(const QString& path, int baud) override;
    // The comm-error code for an errno of open(2): a missing node, a node the user may not open,
    // a port another program holds exclusively, anything else.
    static int openErrorCode(int err);
    // For a node the user may not open: AccessDenied with the node's group as detail when joining
    // that group would help, else AccessDeniedOwnerOnly with the node's owner.
    static int permissionErrorCode(const QString& path, QStringList* details);
    // The comm-error code for an errno of write(2) or read(2) on an open port.
    static int ioErrorCode(int err);
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }

    qint64 write(const char* data, qint64 size, int timeoutMs) override;
    int outputPending() override;
    void drain() override;

    int inputCount() override;
    void discardInput() override;
    QByteArray takeInput() override;
    bool waitForInput(int timeoutMs) override;

    int lastError() const override { return m_error; }
    QStringList errorDetails() const override { return m_details; }

private:
    void collect();

    int m_fd = -1;
    int m_error = 0;
    QStringList m_details;
    QByteArray m_input;
};
