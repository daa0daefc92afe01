#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <vector>

// An HTTP answer as it came off the wire.
struct HttpReply
{
    int status = 0; // 0: no answer
    QByteArray head;
    QByteArray body;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// Talks to the server from a thread of its own with plain blocking sockets, byte for byte as
// written, while the test's thread runs the server's event loop until the answers are in.
class HttpExchange
{
public:
    explicit HttpExchange(quint16 port, quint32 fromAddress = INADDR_LOOPBACK) : m_port(port), m_from(fromAddress) {}

    // Each request on a connection of its own; the answers in order.
    QList<HttpReply> send(const QList<QByteArray>& requests, int timeoutMs = 10000) const
    {
        QList<HttpReply> replies(requests.size());
        QEventLoop loop;
        std::thread client([&] {
            for (qsizetype i = 0; i < requests.size(); ++i)
                replies[i] = exchange(requests[i], timeoutMs);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        client.join();
        return replies;
    }
    HttpReply send(const QByteArray& request, int timeoutMs = 10000) const { return send(QList{request}, timeoutMs).first(); }

    // All at once: each request on its own connection from its own source address (`from` + i),
    // every connection opened and written before any answer is read.
    QList<HttpReply> burst(const QList<QByteArray>& requests, const QList<quint32>& from, int timeoutMs = 20000) const
    {
        QList<HttpReply> replies(requests.size());
        QEventLoop loop;
        std::thread client([&] {
            std::vector<std::thread> all;
            for (qsizetype i = 0; i < requests.size(); ++i)
                all.emplace_back([&, i] { replies[i] = HttpExchange(m_port, from[i]).exchange(requests[i], timeoutMs); });
            for (std::thread& t : all)
                t.join();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        client.join();
        return replies;
    }

    static QByteArray request(const QByteArray& method, const QByteArray& path, const QByteArray& token,
                              const QByteArray& body = {}, const QByteArray& extraHeaders = {})
    {
        QByteArray r = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        if (!token.isNull())
            r += "Authorization: Bearer " + token + "\r\n";
        if (!body.isNull())
            r += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        return r + extraHeaders + "\r\n" + body;
    }

    // On the caller's thread, blocking: for a server in another process.
    HttpReply exchange(const QByteArray& request, int timeoutMs = 10000) const
    {
        HttpReply reply;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(m_from);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return reply;
        }
        // Written while the answer is read: a server that answers early is heard all the same.
        qsizetype written = 0;
        QByteArray got;
        qsizetype need = -1;
        for (;;) {
            pollfd p{fd, short(POLLIN | (written < request.size() ? POLLOUT : 0)), 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            if ((p.revents & POLLOUT) && written < request.size()) {
                const ssize_t n = ::send(fd, request.constData() + written, size_t(request.size() - written), MSG_NOSIGNAL);
                if (n > 0)
                    written += n;
                else
                    written = request.size();
            }
            if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[65536];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                got.append(buffer, n);
                // A 100 Continue goes before the answer.
                while (got.startsWith("HTTP/1.1 100") && got.contains("\r\n\r\n"))
                    got = got.mid(got.indexOf("\r\n\r\n") + 4);
                const qsizetype end = got.indexOf("\r\n\r\n");
                if (need < 0 && end >= 0) {
                    HttpReply head;
                    head.head = got.left(end);
                    const QByteArray length = head.header("Content-Length");
                    if (!length.isEmpty())
                        need = end + 4 + length.toLongLong();
                }
                if (need >= 0 && got.size() >= need)
                    break;
            }
        }
        ::close(fd);
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end < 0)
            return reply;
        reply.head = got.left(end);
        reply.body = got.mid(end + 4);
        reply.status = got.mid(9, 3).toInt();
        return reply;
    }

private:
    quint16 m_port;
    quint32 m_from;
};
