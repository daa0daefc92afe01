#include "link/NetworkPort.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Data the program hands over is queued up to this much before write() reports the line full, so a
// stalled server shows as a write without progress rather than as unbounded memory.
constexpr qsizetype kOutputQueueBytes = 16384;

using SteadyClock = std::chrono::steady_clock;

int msUntil(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return int(std::max<qint64>(0, left));
}

int pollOne(int fd, short events, int timeoutMs, short* revents)
{
    pollfd pfd{fd, events, 0};
    int rc;
    do {
        rc = ::poll(&pfd, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    *revents = rc > 0 ? pfd.revents : 0;
    return rc;
}

} // namespace

NetworkScheme NetworkAddress::schemeOf(const QString& path)
{
    if (path.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive))
        return NetworkScheme::RawTcp;
    if (path.startsWith(QLatin1String("rfc2217://"), Qt::CaseInsensitive))
        return NetworkScheme::Rfc2217;
    return NetworkScheme::None;
}

std::optional<NetworkAddress> NetworkAddress::parse(const QString& path)
{
    const NetworkScheme scheme = schemeOf(path);
    if (scheme == NetworkScheme::None)
        return std::nullopt;
    // A bracketed IPv6 literal, or a host name / IPv4 address without colons; then the port.
    static const QRegularExpression address(
        QStringLiteral("^[a-zA-Z0-9]+://(?:\\[([0-9A-Fa-f:.]+)\\]|([^\\s:/\\[\\]]+)):(\\d{1,5})/?$"));
    const QRegularExpressionMatch match = address.match(path.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int port = match.captured(3).toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    NetworkAddress result;
    result.scheme = scheme;
    result.host = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    result.port = quint16(port);
    return result;
}

NetworkPort::~NetworkPort()
{
    close();
}

int NetworkPort::open(const QString& path, int baud)
{
    if (m_fd >= 0)
        return CommError::None;
    const std::optional<NetworkAddress> address = NetworkAddress::parse(path);
    if (!address)
        return CommError::NetworkAddressBad;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(address->port);
    if (::getaddrinfo(address->host.toUtf8().constData(), service.constData(), &hints, &found) != 0 || !found)
        return CommError::HostUnknown;

    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(m_connectTimeoutMs);
    int code = CommError::ConnectTimedOut;
    int fd = -1;
    for (const addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        const int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (s < 0)
            continue;
        int rc = ::connect(s, ai->ai_addr, ai->ai_addrlen);
        int err = rc == 0 ? 0 : errno;
        if (err == EINPROGRESS) {
            short revents = 0;
            rc = pollOne(s, POLLOUT, msUntil(deadline), &revents);
            socklen_t len = sizeof err;
            if (rc <= 0)
                err = ETIMEDOUT;
            else if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                err = errno;
        }
        if (err == 0) {
            fd = s;
            break;
        }
        ::close(s);
        if (err == ECONNREFUSED)
            code = CommError::ConnectRefused;
        if (SteadyClock::now() >= deadline)
            break;
    }
    ::freeaddrinfo(found);
    if (fd < 0)
        return code;

    // Frames are small and each waits for its answer: send them at once, not in Nagle's batches.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_fd = fd;
    m_error = CommError::None;
    m_input.clear();
    m_output.clear();
    const int session = startSession(baud);
    if (session != CommError::None) {
        close();
        m_error = session;
        return session;
    }
    return CommError::None;
}

int NetworkPort::startSession(int)
{
    return CommError::None;
}

void NetworkPort::close()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_input.clear();
    m_output.clear();
}

void NetworkPort::markDropped()
{
    m_error = CommError::ConnectionDropped;
    m_output.clear();
}

bool NetworkPort::flush()
{
    if (m_fd < 0 || dropped())
        return false;
    while (!m_output.isEmpty()) {
        // MSG_NOSIGNAL: a server gone away must give EPIPE here, not kill the program with SIGPIPE.
        const ssize_t n = ::send(m_fd, m_output.constData(), size_t(m_output.size()), MSG_NOSIGNAL);
        if (n > 0) {
            m_output.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        markDropped();
        return false;
    }
    return true;
}

void NetworkPort::sendRaw(const QByteArray& bytes)
{
    m_output += bytes;
    flush();
}

qint64 NetworkPort::write(const char* data, qint64 size, int timeoutMs)
{
    if (m_fd < 0) {
        m_error = CommError::PortNotOpen;
        return -1;
    }
    // A server that has hung up is noticed before the command goes out, not after it.
    collect();
    if (!flush())
        return -1;
    qint64 taken = 0;
    for (int attempt = 0; attempt < 2 && taken < size; ++attempt) {
        while (taken < size && m_output.size() < kOutputQueueBytes) {
            const qint64 chunk = std::min<qint64>(size - taken, kOutputQueueBytes - m_output.size());
            m_output += encode(QByteArrayView(data + taken, chunk));
            taken += chunk;
        }
        if (!flush())
            return taken > 0 ? taken : -1;
        if (taken > 0 || timeoutMs <= 0)
            break;
        // The queue is full: wait for room once, within the caller's time.
        short revents = 0;
        pollOne(m_fd, POLLOUT, timeoutMs, &revents);
        if (revents & (POLLERR | POLLHUP)) {
            markDropped();
            return -1;
        }
        if (!flush())
            return -1;
    }
    return taken;
}

int NetworkPort::outputPending()
{
    if (m_fd < 0 || !flush())
        return 0;
    // Bytes the server has not acknowledged yet count as not sent: a hung server shows as no progress.
    int unacknowledged = 0;
    if (::ioctl(m_fd, SIOCOUTQ, &unacknowledged) != 0)
        unacknowledged = 0;
    return int(m_output.size()) + unacknowledged;
}

void NetworkPort::collect(int timeoutMs)
{
    if (m_fd < 0 || dropped())
        return;
    short revents = 0;
    if (timeoutMs > 0 && pollOne(m_fd, POLLIN, timeoutMs, &revents) <= 0)
        return;
    char buffer[4096];
    // A server that streams without pause must not keep the caller here: at most a cap's worth a call.
    for (qsizetype taken = 0; taken < kInputCapBytes;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            received(QByteArrayView(buffer, n));
            taken += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // 0: the server closed the connection; otherwise it was reset or timed out.
        markDropped();
        return;
    }
}

void NetworkPort::received(QByteArrayView bytes)
{
    m_input.append(bytes);
    if (m_input.size() > kInputCapBytes)
        m_input.remove(0, m_input.size() - kInputCapBytes);
}

int NetworkPort::inputCount()
{
    collect();
    return int(m_input.size());
}

void NetworkPort::discardInput()
{
    collect();
    m_input.clear();
}

QByteArray NetworkPort::takeInput()
{
    collect();
    QByteArray bytes;
    bytes.swap(m_input);
    return bytes;
}

bool NetworkPort::waitForInput(int timeoutMs)
{
    if (m_fd < 0)
        return false;
    if (!dropped()) {
        const qsizetype before = m_input.size();
        collect(timeoutMs);
        if (!dropped())
            return m_input.size() > before;
    }
    // A connection that is gone never becomes readable: sleep out the wait instead of spinning.
    ::poll(nullptr, 0, timeoutMs);
    return false;
}
