#pragma once

#include "link/CommErrorTable.h"
#include "link/SerialPort.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

enum class NetworkScheme
{
    None,    // not a network address: a device node
    RawTcp,  // tcp://HOST:PORT, bytes as they are; the server's line speed is fixed
    Rfc2217, // rfc2217://HOST:PORT, Telnet with the COM-PORT option: the speed is set remotely
};

// A serial line behind a network serial server, as the operator writes it in the port map.
struct NetworkAddress
{
    NetworkScheme scheme = NetworkScheme::None;
    QString host; // without the brackets of an IPv6 literal
    quint16 port = 0;

    // Which kind of address the path is by its scheme alone; None for a device node.
    static NetworkScheme schemeOf(const QString& path);
    // "tcp://HOST:PORT", "rfc2217://HOST:PORT", "rfc2217://[::1]:PORT"; nullopt when the path has a
    // network scheme but no host or no port from 1 to 65535, or no network scheme at all.
    static std::optional<NetworkAddress> parse(const QString& path);
};

// A raw TCP connection to a network serial server (ser2net's raw mode and the like): bytes go to
// the line as they are, and the server's line speed is its own. Plain non-blocking POSIX sockets,
// waited on with poll(), on the window's thread like the tty.
//
// The server closing or resetting the connection makes every further call fail with
// ConnectionDropped; the reply waits then sleep out their time instead of spinning, as the tty does
// on an unplugged adapter.
class NetworkPort : public SerialPort
{
public:
    NetworkPort() = default;
    ~NetworkPort() override;
    NetworkPort(const NetworkPort&) = delete;
    NetworkPort& operator=(const NetworkPort&) = delete;

    int open(const QString& path, int baud) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }

    qint64 write(const char* data, qint64 size, int timeoutMs) override;
    int outputPending() override;
    void drain() override {}

    int inputCount() override;
    void discardInput() override;
    QByteArray takeInput() override;
    bool waitForInput(int timeoutMs) override;

    int lastError() const override { return m_error; }
    bool setsLineSpeed() const override { return false; }

    // How long open() waits for the server to accept the connection.
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }

protected:
    // Runs once the connection stands, before open() returns: what the server must hear and
    // confirm before data flows. 0 or a comm-error code.
    virtual int startSession(int baud);
    // Bytes that came from the server; a raw line takes them all as data.
    virtual void received(QByteArrayView bytes);
    // What goes on the connection for data the program writes.
    virtual QByteArray encode(QByteArrayView data) const { return data.toByteArray(); }

    // Queues bytes for the server as they are and sends what the socket takes now.
    void sendRaw(const QByteArray& bytes);
    // Reads everything waiting on the socket, at most after waiting timeoutMs for it.
    void collect(int timeoutMs = 0);
    bool dropped() const { return m_error == CommError::ConnectionDropped; }

    QByteArray m_input;

private:
    // Sends what the socket takes now without waiting; false once the connection is gone.
    bool flush();
    void markDropped();

    int m_fd = -1;
    int m_error = 0;
    int m_connectTimeoutMs = 3000;
    QByteArray m_output; // encoded bytes the socket has not taken yet
};
