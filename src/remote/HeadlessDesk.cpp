/*
 * Runs the desk without a window. The constructor wires the line queue, the line choice, the
 * history, the remote desk and its server. Each reported command goes to the history and from
 * there to standard error as one line. start() parses the listen address, opens the history, reads
 * the token and starts the server. Shutdown runs from the signal handler through the socket pair
 * and the event loop to stop(), which closes the listener and cancels the line, then finish() once
 * no line is busy, which finishes the server and emits stopped.
 */
#include "remote/HeadlessDesk.h"

#include "common/ProgramDirs.h"
#include "link/BaudCode.h"
#include "link/PortMap.h"
#include "remote/RemoteToken.h"
#include "store/StoreDatabase.h"

#include <QCoreApplication>
#include <QDateTime>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The socket pair between the signal handler and the event loop, -1 while no handler is installed;
// it is global because a signal handler gets no object.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // Only write() is called, since it is async-signal-safe; the byte's value is ignored, and its
    // arrival wakes the notifier.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

void logLine(const QString& line)
{
    std::fprintf(stderr, "captiondesk: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

QString logEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        // A quote or backslash gets a backslash before it, so a"b becomes a\"b and a quoted field
        // stays delimited.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control
                 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

MsgAnswer LogPrompter::message(const MessageRequest& request)
{
    logLine(QStringLiteral("提示 \"%1\"").arg(logEscaped(request.text)));
    // Returns the request's default answer, so each box is settled by the button the request marks
    // as default.
    return request.defaultAnswer;
}

HeadlessDesk::HeadlessDesk(const PortMap& ports, const ProgramDirs& dirs, Clock& clock, int portNumber)
    : m_lines(ports, m_prompter, clock), m_choice(ports, m_lines),
      m_history(dirs.saveFile(StoreDatabase::kFileName)),
      m_desk(m_lines, [this] { return m_choice.place(); }, &m_history, dirs, clock), m_server(m_desk, clock)
{
    m_choice.setPortNumber(portNumber);
    const std::optional<int> baud = dirs.savedNumber(QStringLiteral("BTL.TXT"));
    // A saved baud code from BTL.TXT is used only when isBaudCode accepts it; otherwise
    // kDefaultBaudCode.
    m_choice.setSettings(settingsText(baud && isBaudCode(*baud) ? *baud : kDefaultBaudCode));
    // Every command that reached the line is kept and told, whoever queued it.
    connect(&m_lines, &Lines::finished, this, [this](const CommandReport& report) {
        // Quiet reports never reach the history.
        if (!report.quiet)
            m_history.record(report);
    });
    connect(&m_history, &HistoryLog::recorded, this, &HeadlessDesk::logReport);
    connect(&m_lines, &Lines::busyChanged, this, [this] {
        // Does nothing before stop(); while stopping, the last line going idle ends the run.
        if (m_stopping && !m_lines.anyBusy())
            finish();
    });
}

HeadlessDesk::~HeadlessDesk()
{
    // Only when catchSignals opened the pair. The default handlers come back before the
    // descriptors close, so a late signal cannot write to a closed one.
    if (g_signalPipe[0] >= 0) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
}

bool HeadlessDesk::start(const QString& addressText, const QString& tokenFile, QString* error)
{
    const auto address = parseListenAddress(addressText);
    if (!address) {
        *error = QStringLiteral("--remote 的写法是 地址:端口，例如 127.0.0.1:8750，而不是“%1”").arg(addressText);
        return false;
    }
    const StoreResult<void> opened = m_history.open();
    if (!opened.ok())
        logLine(QStringLiteral("发送记录无法打开：%1；命令照常发送").arg(opened.error().message));
    // A token that cannot be read ends start() with RemoteToken's error, after the history was
    // already opened.
    const std::optional<QByteArray> token = RemoteToken::read(tokenFile, error);
    if (!token)
        return false;
    if (!m_server.start(address->first, address->second, *token, error))
        return false;
    logLine(QStringLiteral("已启动：%1:%2，线路 %3（%4）")
                .arg(address->first.toString())
                .arg(m_server.port())
                .arg(RemoteDesk::portName(m_choice.portNumber()), m_choice.devicePath()));
    return true;
}

bool HeadlessDesk::catchSignals()
{
    // SOCK_CLOEXEC keeps the descriptors out of any child process.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return false;
    // The read end wakes the event loop, so stop() runs in ordinary code rather than inside the
    // handler.
    m_signals = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    connect(m_signals.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // Reads one byte; a second signal leaves another byte that fires again, and stop() then
        // returns at once.
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        stop();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

void HeadlessDesk::stop()
{
    // A second request does nothing.
    if (m_stopping)
        return;
    m_stopping = true;
    logLine(QStringLiteral("正在停止"));
    m_server.closeListener();
    // The running command stops between its writes; what waits behind it still runs, briefly.
    m_lines.cancel(0);
    // When nothing was running, no busyChanged will come, so finish() must be called here.
    if (!m_lines.anyBusy())
        finish();
}

void HeadlessDesk::finish()
{
    // After the answers of the last commands, which are queued behind their ends.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_server.finish();
            emit stopped();
        },
        Qt::QueuedConnection);
}

void HeadlessDesk::logReport(const CommandReport& report, qint64 historyId)
{
    // A historyId of 0 leaves out the suffix; 42 appends " #42".
    const SendRecord r = HistoryLog::recordOf(report);
    logLine(QStringLiteral("%1 %2 %3 %4 %5 %6 字节 %7%8")
                .arg(historyTimeText(report.at), sourceKey(r.source), report.what, report.target, report.port)
                .arg(report.bytesWritten)
                .arg(outcomeKey(r.outcome))
                .arg(historyId ? QStringLiteral(" #%1").arg(historyId) : QString()));
}
