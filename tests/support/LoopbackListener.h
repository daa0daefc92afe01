#pragma once

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A listening socket on the loopback interface at a port the kernel picks.
class Listener
{
public:
    explicit Listener(int backlog = 4)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // sin_port stays 0 from the value-initialisation, which asks the kernel for a free port.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, backlog);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Listener() { close(); }
    void close()
    {
        // The descriptor is set to -1 after closing, so a second close does nothing.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    QString url(const char* scheme) const { return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_port); }
    quint16 port() const { return m_port; }
    // The next connection, or -1 after timeoutMs.
    int accept(int timeoutMs = 2000) const
    {
        pollfd pfd{m_fd, POLLIN, 0};
        // Both a time-out (0) and a poll error (negative) give -1.
        if (::poll(&pfd, 1, timeoutMs) <= 0)
            return -1;
        return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};
