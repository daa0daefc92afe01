#pragma once

#include "remote/ClientRate.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QPointer>

#include <optional>

class Clock;
class QTcpServer;
class QTcpSocket;
class RemoteDesk;
class RequestGuard;

// What one client may take of the server. Qt's server reads a whole request into memory before
// the program sees it; these bounds are kept in front of it, on the socket.
struct RemoteLimits
{
    int perSecond = 10;               // requests a second from one address
    int maxClients = 4096;            // addresses whose rate is kept; a new one beyond waits
    int maxConnections = 128;         // open at once; one more is answered 503 and closed
    qint64 maxBody = 64 * 1024;       // 413 beyond
    int maxHeader = 8 * 1024;         // the request line and headers; 431 beyond
    int requestMs = 10000;            // from a request's first byte to its last; 408 beyond
    int idleMs = 30000;               // a kept-alive connection with nothing to ask is closed
    qint64 maxConnectionBytes = 1024 * 1024; // one connection carries no more, then it closes
};

// "127.0.0.1:8750", "0.0.0.0:8750", "[::1]:8750": the address to listen on and its port.
std::optional<std::pair<QHostAddress, quint16>> parseListenAddress(const QString& text);

// The program's HTTP server: the automation API under /api/v1 (a bearer token on every request)
// and the guests' page. Every command it takes goes through the desk onto the line's queue; an
// answer that waits for a command is written when the command has ended.
class RemoteServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    RemoteServer(RemoteDesk& desk, Clock& clock, RemoteLimits limits = {}, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Listens on exactly this address; false with the reason when it cannot.
    bool start(const QHostAddress& address, quint16 port, const QByteArray& token, QString* error = nullptr);
    void stop();
    // Takes no new connections; the open ones still get their answers.
    void closeListener();
    // Before the program ends: what is written to the clients goes out (a second at most), then
    // every connection closes.
    void finish();
    bool isListening() const;
    quint16 port() const;
    QHostAddress address() const { return m_address; }
    // What the server holds now: open connections and clients whose rate it keeps.
    int openConnections() const;
    int rateClients() const { return m_rate.clients(); }
    // The guest page's address as a phone on the same network would type it.
    QString guestPageAddress() const;

signals:
    void listeningChanged(bool listening);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void api(const QHttpServerRequest& request, QTcpSocket* socket, const QString& path);

    RemoteDesk& m_desk;
    RemoteLimits m_limits;
    ClientRate m_rate;
    QByteArray m_token;
    QHostAddress m_address;
    QPointer<RequestGuard> m_guard;
};
