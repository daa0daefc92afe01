/*
 * An HTTP server for the guest page, guest message posts and the token-guarded /api/v1/ routes
 * over the desk. RequestGuard is the listening socket bound to this server. It caps open
 * connections and attaches a RequestWatch to each socket, which peeks every byte before Qt's
 * parser and answers oversize or slow requests itself. handleRequest first resets that watch for
 * the next request, then rate-limits by client and routes; token routes go on to api. Command
 * routes answer later through a shared responder, once the desk's Done runs. start builds a fresh
 * guard and stores the token; stop tears the guard down and clears the token.
 */
#include "remote/RemoteServer.h"

#include "desk/HistoryLog.h"
#include "engine/LineQueue.h"
#include "remote/GuestPage.h"
#include "remote/RemoteDesk.h"
#include "remote/RemoteRequests.h"
#include "remote/RemoteToken.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QDeadlineTimer>
#include <QTimer>
#include <QUrlQuery>

#include <sys/socket.h>

#include <memory>

namespace {

using Status = QHttpServerResponder::StatusCode;

QByteArray statusLine(int status)
{
    // refuse writes its status line by hand, so only the codes it uses are spelled out. Every
    // other code, 503 included, becomes the 503 line.
    switch (status) {
    case 408: return "408 Request Timeout";
    case 413: return "413 Payload Too Large";
    case 431: return "431 Request Header Fields Too Large";
    default: return "503 Service Unavailable";
    }
}

QByteArray jsonBytes(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void writeJson(QHttpServerResponder& responder, int status, const QJsonObject& body)
{
    // no-store keeps browsers and proxies from holding API answers.
    responder.write(jsonBytes(body),
                    {{"Content-Type", "application/json; charset=utf-8"}, {"Cache-Control", "no-store"}},
                    Status(status));
}

void writeError(QHttpServerResponder& responder, const ApiError& e)
{
    writeJson(responder, e.status, e.json());
}

// The client as one address, whether it came over IPv4 or as an IPv4 address mapped into IPv6.
QHostAddress clientOf(const QHostAddress& peer)
{
    // toIPv4Address also succeeds for an IPv4-mapped IPv6 address. Both forms of one client
    // therefore count as one for the rate limit and the guest book.
    bool v4 = false;
    const quint32 address = peer.toIPv4Address(&v4);
    return v4 ? QHostAddress(address) : peer;
}

} // namespace

// Watches one connection's bytes before Qt's request parser reads them: the header and body sizes,
// the connection's total and the time a request takes. A request over a bound is answered here,
// Qt's parser is cut off from the socket, and the rest of what the client sends is read and dropped
// until it has seen the answer and goes (so that the answer is not lost to a reset).
class RequestWatch : public QObject
{
public:
    // watchOf finds the watch among the socket's children by this object name.
    static constexpr const char* kName = "RequestWatch";

    // The socket is the parent, so the watch is destroyed with it. parser is null for a connection
    // refused at the cap.
    RequestWatch(QTcpSocket* socket, const RemoteLimits& limits, QObject* parser)
        : QObject(socket), m_socket(socket), m_limits(limits), m_parser(parser)
    {
        setObjectName(QLatin1String(kName));
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &RequestWatch::timedOut);
        connect(socket, &QTcpSocket::readyRead, this, &RequestWatch::arrived);
        // Idle from when the last answer has gone out: a command's answer may wait long on a busy line.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            // The idle timer restarts only between requests and only after the write buffer has
            // drained, so slow answers do not eat into the idle time.
            if (!m_inRequest && !m_refused && m_socket->bytesToWrite() == 0)
                m_timer.start(m_limits.idleMs);
        });
        // A connection that never sends a byte is dropped once the idle time runs out.
        m_timer.start(m_limits.idleMs);
    }

    // Qt has the whole request; the next byte begins another.
    void requestDone()
    {
        // The timer stops while Qt's handler works, so a command waiting long on a busy line is
        // not timed out as a slow request.
        m_inRequest = false;
        m_inHead = true;
        m_head.clear();
        m_timer.stop();
    }

    // Answers and closes: the client reads the answer, then sees the connection end.
    void refuse(int status, const QString& error)
    {
        // A second bound hit on the same connection writes no second answer.
        if (m_refused)
            return;
        m_refused = true;
        // Cutting the parser's readyRead leaves this watch as the socket's only reader.
        if (m_parser)
            QObject::disconnect(m_socket, &QTcpSocket::readyRead, m_parser, nullptr);
        // This ends any read transaction still open on the socket, so the drain below consumes the
        // bytes it reads.
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        const QByteArray body = jsonBytes(QJsonObject{{QStringLiteral("error"), error}});
        // Content-Length and Connection: close tell the client where the answer ends and that no
        // more answers will follow.
        m_socket->write("HTTP/1.1 " + statusLine(status) + "\r\nContent-Type: application/json; charset=utf-8\r\n"
                        "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // The write side is half-closed only once every byte has left, so the client reads the
        // whole answer and then sees the end. Meanwhile its further bytes are still read and
        // dropped here.
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_socket->bytesToWrite() == 0)
                ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
        });
        m_socket->flush();
        // After the refusal, the timer only bounds how long the client may linger. timedOut then
        // aborts the socket.
        m_timer.start(2000);
    }

private:
    void arrived()
    {
        if (m_refused) {
            // After a refusal, the bytes are consumed and thrown away, so the client never blocks
            // on a full window.
            m_socket->readAll();
            return;
        }
        // Qt's parser reads everything there is right after this, so what is here now is new.
        const QByteArray chunk = m_socket->peek(m_socket->bytesAvailable());
        // The total counts every request on the connection, not just the current one.
        m_total += chunk.size();
        if (m_total > m_limits.maxConnectionBytes)
            return refuse(413, QStringLiteral("这个连接发送的数据过多，请重新连接"));
        // The first byte of a new request starts the per-request timer and resets the body count.
        if (!m_inRequest) {
            m_inRequest = true;
            m_body = 0;
            m_timer.start(m_limits.requestMs);
        }
        if (!m_inHead) {
            m_body += chunk.size();
        } else {
            // The head is gathered across chunks until the blank line appears.
            m_head += chunk;
            const qsizetype end = m_head.indexOf("\r\n\r\n");
            if (end < 0) {
                // While no blank line has arrived, only a head already past the bound is refused.
                if (m_head.size() > m_limits.maxHeader)
                    refuse(431, QStringLiteral("请求头过大"));
                return;
            }
            // end + 4 is the head's length including the blank line. Worked example: with a bound
            // of 8192, end at 8190 gives 8194 and is refused.
            if (end + 4 > m_limits.maxHeader)
                return refuse(431, QStringLiteral("请求头过大"));
            static const QRegularExpression length(QStringLiteral("\\r\\ncontent-length:\\s*(\\d+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
            static const QRegularExpression expect(QStringLiteral("\\r\\nexpect:\\s*100-continue"),
                                                   QRegularExpression::CaseInsensitiveOption);
            // Cutting at end + 2 keeps the CRLF that ends the last header line. Every header line
            // then starts with \r\n, which the patterns need, while the request line never
            // matches.
            const QString head = QString::fromLatin1(m_head.left(end + 2));
            const QRegularExpressionMatch declared = length.match(head);
            // The digit count is checked first, so a huge declared length is refused without
            // relying on toLongLong.
            if (declared.hasMatch() && (declared.captured(1).size() > 12 || declared.captured(1).toLongLong() > m_limits.maxBody))
                return refuse(413, QStringLiteral("请求内容超过 %1 KiB").arg(m_limits.maxBody / 1024));
            // A client that asks first (curl does for bodies over 1 KiB) is told to go on at once.
            if (expect.match(head).hasMatch())
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            // Bytes after the blank line in this chunk already belong to the body.
            m_body = m_head.size() - (end + 4);
            m_inHead = false;
            m_head.clear();
        }
        // Chunked bodies carry a little framing besides the content.
        if (m_body > m_limits.maxBody + 4096)
            refuse(413, QStringLiteral("请求内容超过 %1 KiB").arg(m_limits.maxBody / 1024));
    }

    void timedOut()
    {
        // Idle expiry, or lingering after a refusal, drops the connection without an answer; only
        // a request in progress gets 408.
        if (m_refused || !m_inRequest) {
            m_socket->abort();
            return;
        }
        refuse(408, QStringLiteral("请求超时"));
    }

    QTcpSocket* m_socket;
    // The limits are RemoteServer's own member, so they must outlive every watch.
    const RemoteLimits& m_limits;
    // QPointer turns null if the parser object is destroyed, and refuse then skips the disconnect.
    QPointer<QObject> m_parser;
    QTimer m_timer;
    QByteArray m_head;
    qint64 m_body = 0;
    qint64 m_total = 0;
    bool m_inRequest = false;
    bool m_inHead = true;
    bool m_refused = false;
};

// The listening socket: counts the open connections and puts a watch on each before Qt's server
// sees it.
class RequestGuard : public QTcpServer
{
public:
    RequestGuard(const RemoteLimits& limits, QObject* parser) : m_limits(limits), m_parser(parser) {}

    static RequestWatch* watchOf(QTcpSocket* socket)
    {
        // The cast relies on the watch being the only direct child with that name.
        return static_cast<RequestWatch*>(
            socket->findChild<QObject*>(QLatin1String(RequestWatch::kName), Qt::FindDirectChildrenOnly));
    }
    int openCount()
    {
        // A QPointer becomes null once its socket is destroyed, so pruning leaves only live
        // connections in the count.
        m_sockets.removeAll(nullptr);
        return int(m_sockets.size());
    }
    void flushAll(int ms)
    {
        // One deadline covers all sockets together, so the whole flush waits at most ms; with
        // 1000, a slow first socket leaves less time for the rest.
        QDeadlineTimer deadline(ms);
        for (const QPointer<QTcpSocket>& s : std::as_const(m_sockets)) {
            while (s && s->bytesToWrite() > 0 && !deadline.hasExpired() && s->waitForBytesWritten(int(deadline.remainingTime()))) {
            }
        }
    }
    void closeAll()
    {
        for (const QPointer<QTcpSocket>& s : std::as_const(m_sockets)) {
            if (s)
                s->abort();
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The guard is the parent until addPendingConnection hands the socket on.
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        m_sockets.removeAll(nullptr);
        // Refused sockets are never added to m_sockets, so they do not count toward the cap or get
        // closed by closeAll.
        if (m_sockets.size() >= m_limits.maxConnections) {
            // Never handed to Qt's parser: the watch answers and the socket goes when the client does.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // A null parser means refuse has no parser connection to cut.
            auto* watch = new RequestWatch(socket, m_limits, nullptr);
            watch->refuse(503, QStringLiteral("连接过多，请稍后再试"));
            return;
        }
        m_sockets.append(socket);
        // An answer goes out in several writes; without this the last waits for the client's
        // delayed acknowledgement of the first.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The watch connects readyRead before Qt's server does, so arrived runs ahead of the
        // parser on every chunk.
        new RequestWatch(socket, m_limits, m_parser);
        addPendingConnection(socket);
    }

private:
    const RemoteLimits& m_limits;
    QObject* m_parser;
    QList<QPointer<QTcpSocket>> m_sockets;
};

std::optional<std::pair<QHostAddress, quint16>> parseListenAddress(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\[?([^\\[\\]]+?)\\]?:(\\d{1,5})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QHostAddress address(m.captured(1));
    const int port = m.captured(2).toInt();
    // Five digits allow up to 99999, so ports above 65535 are refused here. A host that is not a
    // literal address is refused too.
    if (address.isNull() || port > 65535)
        return std::nullopt;
    return std::pair{address, quint16(port)};
}

RemoteServer::RemoteServer(RemoteDesk& desk, Clock& clock, RemoteLimits limits, QObject* parent)
    : QAbstractHttpServer(parent), m_desk(desk), m_limits(limits), m_rate(clock, limits.perSecond, limits.maxClients)
{
}

RemoteServer::~RemoteServer()
{
    // Stopping here aborts open connections before the desk and limits they refer to go away.
    stop();
}

bool RemoteServer::start(const QHostAddress& address, quint16 port, const QByteArray& token, QString* error)
{
    // Starting again replaces any running listener, and drops its connections, before the new
    // listen.
    stop();
    // The guard is freed automatically if listen fails; ownership is released only on success.
    auto guard = std::make_unique<RequestGuard>(m_limits, this);
    guard->setMaxPendingConnections(m_limits.maxConnections);
    if (!guard->listen(address, port)) {
        if (error)
            *error = QStringLiteral("无法在 %1:%2 上监听：%3").arg(address.toString()).arg(port).arg(guard->errorString());
        return false;
    }
    // The token and address change only on success, so a failed start leaves the server stopped
    // with no token.
    m_token = token;
    m_address = address;
    m_guard = guard.release();
    // bind hands the guard to QAbstractHttpServer, which takes sockets from its pending
    // connections.
    bind(m_guard);
    emit listeningChanged(true);
    return true;
}

void RemoteServer::stop()
{
    if (!m_guard)
        return;
    // Closing first stops new connections from arriving while open ones are aborted. deleteLater
    // lets a signal now in progress finish first.
    m_guard->close();
    m_guard->closeAll();
    m_guard->deleteLater();
    m_guard = nullptr;
    // With the token cleared, a stopped server has no token left in memory.
    m_token.clear();
    emit listeningChanged(false);
}

int RemoteServer::openConnections() const
{
    return m_guard ? m_guard->openCount() : 0;
}

void RemoteServer::finish()
{
    // Answers still in flight get up to one second to go out before everything is torn down.
    if (m_guard)
        m_guard->flushAll(1000);
    stop();
}

void RemoteServer::closeListener()
{
    // Only the listener closes; connections already open keep working.
    if (m_guard)
        m_guard->close();
}

bool RemoteServer::isListening() const
{
    return m_guard && m_guard->isListening();
}

quint16 RemoteServer::port() const
{
    return m_guard ? m_guard->serverPort() : 0;
}

QString RemoteServer::guestPageAddress() const
{
    // A specific listen address is used as it is.
    QHostAddress host = m_address;
    // Listening everywhere: the first address of this machine that a phone on the network reaches.
    if (host == QHostAddress::AnyIPv4 || host == QHostAddress::Any || host == QHostAddress::AnyIPv6) {
        host = QHostAddress::LocalHost;
        for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
            // The first IPv4 address that is neither loopback nor link-local wins. With none, the
            // page points at localhost.
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal()) {
                host = a;
                break;
            }
        }
    }
    // An IPv6 host is bracketed so the port can follow it in the URL.
    const QString name = host.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + host.toString() + QLatin1Char(']')
                                                                           : host.toString();
    return QStringLiteral("http://%1:%2/guest").arg(name).arg(port());
}

void RemoteServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    writeError(responder, ApiError{404, QStringLiteral("没有这个地址"), {}});
}

bool RemoteServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // The watch resets for the next request before anything is written.
    if (RequestWatch* watch = RequestGuard::watchOf(socket))
        watch->requestDone();
    QHttpServerResponder responder = makeResponder(request, socket);
    const QHostAddress client = clientOf(request.remoteAddress());
    // Before anything else, so that guessing tokens is as slow as any other asking.
    if (!m_rate.admit(client)) {
        writeError(responder, ApiError{429, QStringLiteral("请求过于频繁，请稍后再试"), {}});
        return true;
    }
    // This checks the decoded body against the exact bound, which a chunked body can pass in the
    // watch with its 4096 extra.
    if (request.body().size() > m_limits.maxBody) {
        writeError(responder, ApiError{413, QStringLiteral("请求内容超过 %1 KiB").arg(m_limits.maxBody / 1024), {}});
        return true;
    }
    const QString path = request.url().path();
    const auto method = request.method();
    if (path == QLatin1String("/guest")) {
        if (method != QHttpServerRequest::Method::Get) {
            writeError(responder, ApiError{405, QStringLiteral("不支持这种请求方法"), {}});
            return true;
        }
        // The page takes nothing from elsewhere and may only talk back to this server.
        responder.write(guestPageHtml(guestPageAddress(), !m_desk.guests().rules().pin.isEmpty()),
                        {{"Content-Type", "text/html; charset=utf-8"},
                         {"Cache-Control", "no-store"},
                         {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; "
                                                     "script-src 'unsafe-inline'; img-src data:; connect-src 'self'; "
                                                     "form-action 'self'; base-uri 'none'; frame-ancestors 'none'"},
                         {"X-Content-Type-Options", "nosniff"}});
        return true;
    }
    if (path == QLatin1String("/guest/messages")) {
        if (method != QHttpServerRequest::Method::Post) {
            writeError(responder, ApiError{405, QStringLiteral("不支持这种请求方法"), {}});
            return true;
        }
        const ApiResult<GuestPost> post = parseGuestPost(request.body());
        if (const ApiError* e = std::get_if<ApiError>(&post)) {
            writeError(responder, *e);
            return true;
        }
        const GuestPost& p = std::get<GuestPost>(post);
        // post decides the verdict; the switch below only maps each verdict to a status.
        const GuestBook::Posted posted = m_desk.guests().post(p.text, client, p.pin);
        switch (posted.verdict) {
        case GuestBook::Verdict::Waiting:
            writeJson(responder, 200, {{QStringLiteral("status"), QStringLiteral("waiting")}, {QStringLiteral("id"), qint64(posted.id)}});
            break;
        case GuestBook::Verdict::WrongPin:
            writeError(responder, ApiError{403, GuestBook::verdictText(posted.verdict), {}});
            break;
        case GuestBook::Verdict::TooSoon:
            writeError(responder, ApiError{429, GuestBook::verdictText(posted.verdict), {}});
            break;
        case GuestBook::Verdict::Full:
            writeError(responder, ApiError{503, GuestBook::verdictText(posted.verdict), {}});
            break;
        // Any other verdict is a 422 carrying the characters the book reported.
        default: writeError(responder, ApiError{422, GuestBook::verdictText(posted.verdict), posted.characters}); break;
        }
        return true;
    }
    if (path.startsWith(QLatin1String("/api/v1/"))) {
        // The token is checked before the route, so even an unknown /api/v1/ path gets 401 without
        // one.
        if (!RemoteToken::matches(RemoteToken::bearerOf(request.value("Authorization")), m_token)) {
            responder.write(jsonBytes(QJsonObject{{QStringLiteral("error"), QStringLiteral("缺少或错误的访问令牌")}}),
                            {{"Content-Type", "application/json; charset=utf-8"}, {"WWW-Authenticate", "Bearer"}},
                            Status::Unauthorized);
            return true;
        }
        // mid(8) strips "/api/v1/": "/api/v1/status" becomes "status".
        api(request, socket, path.mid(8));
        return true;
    }
    writeError(responder, ApiError{404, QStringLiteral("没有这个地址"), {}});
    return true;
}

void RemoteServer::api(const QHttpServerRequest& request, QTcpSocket* socket, const QString& route)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    const bool get = request.method() == QHttpServerRequest::Method::Get;
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    const auto wrongMethod = [&] { writeError(responder, ApiError{405, QStringLiteral("不支持这种请求方法"), {}}); };

    if (route == QLatin1String("status")) {
        if (!get)
            return wrongMethod();
        // The status reflects the line chosen at the time of the request.
        const LinePlace place = m_desk.place();
        return writeJson(responder, 200,
                         {{QStringLiteral("port"), RemoteDesk::portName(place.portNumber)},
                          {QStringLiteral("device"), place.devicePath},
                          {QStringLiteral("baud"), place.baud()},
                          {QStringLiteral("busy"), m_desk.busy()},
                          {QStringLiteral("queued"), m_desk.queued()}});
    }
    if (route == QLatin1String("history")) {
        if (!get)
            return wrongMethod();
        // A missing limit reads as an empty string, which means 20.
        const ApiResult<int> limit = parseHistoryLimit(QUrlQuery(request.url()).queryItemValue(QStringLiteral("limit")));
        if (const ApiError* e = std::get_if<ApiError>(&limit))
            return writeError(responder, *e);
        // Without a history log, or when its store cannot be opened, history is a 503 rather than
        // an empty list.
        HistoryStore* store = m_desk.history() ? m_desk.history()->store() : nullptr;
        if (!store)
            return writeError(responder, ApiError{503, QStringLiteral("发送记录无法打开"), {}});
        HistoryFilter filter;
        filter.limit = std::get<int>(limit);
        const StoreResult<QList<SendRecord>> rows = store->query(filter);
        if (!rows.ok())
            return writeError(responder, ApiError{503, rows.error().message, {}});
        QJsonArray list;
        for (const SendRecord& row : rows.value())
            list.append(historyRowJson(row));
        return writeJson(responder, 200, {{QStringLiteral("rows"), list}});
    }
    if (route == QLatin1String("guest-messages")) {
        if (!get)
            return wrongMethod();
        QJsonArray list;
        for (const GuestMessage& m : m_desk.guests().waiting())
            list.append(QJsonObject{{QStringLiteral("id"), qint64(m.id)},
                                    {QStringLiteral("at"), m.at.toString(Qt::ISODateWithMs)},
                                    {QStringLiteral("text"), m.text},
                                    {QStringLiteral("sender"), m.sender}});
        return writeJson(responder, 200, {{QStringLiteral("messages"), list}});
    }

    // The commands: answered when they have run.
    static const QRegularExpression guestAction(QStringLiteral("^guest-messages/(\\d{1,18})/(approve|reject)$"));
    const QRegularExpressionMatch guest = guestAction.match(route);
    // An unknown route is a 404 before the method is checked, so a GET to an unknown path also
    // gets 404.
    if (route != QLatin1String("captions") && route != QLatin1String("caption-switch") && !guest.hasMatch())
        return writeError(responder, ApiError{404, QStringLiteral("没有这个地址"), {}});
    if (!post)
        return wrongMethod();

    // The answer waits for the command's end; the client may have gone by then.
    auto shared = std::make_shared<QHttpServerResponder>(std::move(responder));
    // If the socket is destroyed before the command ends, the pointer is null and the answer is
    // dropped.
    const QPointer<QTcpSocket> alive(socket);
    const RemoteDesk::Done done = [shared, alive](const CommandReport& report, qint64 historyId) {
        if (!alive)
            return;
        // A command that went out answers 200. A history id of 0 becomes null.
        if (wentOut(report.result.outcome)) {
            writeJson(*shared, 200,
                      {{QStringLiteral("outcome"), report.result.outcome == Outcome::Confirmed ? QStringLiteral("confirmed")
                                                                                                : QStringLiteral("unconfirmed")},
                       {QStringLiteral("bytes"), report.bytesWritten},
                       {QStringLiteral("id"), historyId ? QJsonValue(historyId) : QJsonValue()}});
            return;
        }
        // The error text comes from the record the history would store; the outcome's words are
        // used only when that text is empty.
        QString why = HistoryLog::recordOf(report).error;
        if (why.isEmpty())
            why = outcomeWords(report.result.outcome);
        writeJson(*shared, 502, {{QStringLiteral("outcome"), QStringLiteral("failed")}, {QStringLiteral("error"), why}});
    };

    std::optional<ApiError> refused;
    if (route == QLatin1String("captions")) {
        const ApiResult<CaptionRequest> caption = parseCaptionRequest(request.body());
        if (const ApiError* e = std::get_if<ApiError>(&caption))
            refused = *e;
        else
            refused = m_desk.sendCaption(std::get<CaptionRequest>(caption), done);
    } else if (route == QLatin1String("caption-switch")) {
        const ApiResult<SwitchRequest> change = parseSwitchRequest(request.body());
        if (const ApiError* e = std::get_if<ApiError>(&change))
            refused = *e;
        else
            refused = m_desk.sendSwitch(std::get<SwitchRequest>(change), done);
    } else {
        const quint64 id = guest.captured(1).toULongLong();
        if (guest.captured(2) == QLatin1String("reject")) {
            refused = m_desk.rejectGuest(id);
            // Reject involves no command, so it is answered at once.
            if (!refused)
                return writeJson(*shared, 200, {{QStringLiteral("rejected"), qint64(id)}});
        } else {
            // The operator's wording, when the body gives one.
            std::optional<QString> text;
            // An empty or whitespace-only body keeps the guest's own text. Otherwise the body is
            // read in the guest post shape, and only its text is used.
            if (!request.body().trimmed().isEmpty()) {
                const ApiResult<GuestPost> edit = parseGuestPost(request.body());
                if (const ApiError* e = std::get_if<ApiError>(&edit))
                    return writeError(*shared, *e);
                text = std::get<GuestPost>(edit).text;
            }
            refused = m_desk.approveGuest(id, text, done);
        }
    }
    // Any refusal, whether a parse error or the desk's, is answered now. In that case done never
    // runs, because nothing was queued.
    if (refused)
        writeError(*shared, *refused);
}
