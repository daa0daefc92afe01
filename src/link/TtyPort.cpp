#include "link/TtyPort.h"

#include "link/CommErrorTable.h"
#include "link/PortHolders.h"
#include "link/NetworkPort.h"
#include "link/Rfc2217Port.h"
#include "link/TermiosSpeed.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

int TtyPort::openErrorCode(int err)
{
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR: return CommError::PortMissing;
    case EACCES:
    case EPERM:
    case EROFS: return CommError::AccessDenied;
    case EBUSY: return CommError::PortInUse;
    default: return CommError::HardwareUnavailable;
    }
}

int TtyPort::ioErrorCode(int err)
{
    switch (err) {
    // What an unplugged USB adapter or a closed pseudo-terminal gives.
    case EIO:
    case ENXIO:
    case ENODEV:
    case EBADF: return CommError::PortMissing;
    default: return CommError::WriteFailed;
    }
}

int TtyPort::permissionErrorCode(const QString& path, QStringList* details)
{
    struct stat st{};
    if (::stat(path.toLocal8Bit().constData(), &st) != 0) {
        // The node itself cannot be looked at: the usual group of serial ports is the best advice.
        *details = {QStringLiteral("dialout")};
        return CommError::AccessDenied;
    }
    const mode_t groupReadWrite = S_IRGRP | S_IWGRP;
    if (st.st_gid != 0 && (st.st_mode & groupReadWrite) == groupReadWrite) {
        // dialout on Debian, uucp on others: whatever the node says.
        const group* g = ::getgrgid(st.st_gid);
        *details = {g ? QString::fromLocal8Bit(g->gr_name) : QString::number(st.st_gid)};
        return CommError::AccessDenied;
    }
    const passwd* owner = ::getpwuid(st.st_uid);
    *details = {owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(st.st_uid)};
    return CommError::AccessDeniedOwnerOnly;
}

std::unique_ptr<SerialPort> makeSerialPort(const QString& path)
{
    switch (NetworkAddress::schemeOf(path)) {
    case NetworkScheme::RawTcp: return std::make_unique<NetworkPort>();
    case NetworkScheme::Rfc2217: return std::make_unique<Rfc2217Port>();
    case NetworkScheme::None: break;
    }
    return std::make_unique<TtyPort>();
}

TtyPort::~TtyPort()
{
    close();
}

int TtyPort::open(const QString& path, int baud)
{
    if (m_fd >= 0)
        return CommError::None;
    const speed_t speed = termiosSpeed(baud);
    if (speed == B0)
        return CommError::BaudUnsupported;

    // O_NONBLOCK so that open() does not hang on a modem line waiting for carrier.
    m_details.clear();
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = openErrorCode(errno);
        return code == CommError::AccessDenied ? permissionErrorCode(path, &m_details) : code;
    }

    // Another captiondesk (or anyone honouring flock) holding the port means it is in use.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return errno == EWOULDBLOCK ? CommError::PortInUse : CommError::HardwareUnavailable;
    }

    // Programs that take no lock (cat, a terminal program, a modem manager probing) hold the node.
    if (struct stat st{}; ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) {
        if (const std::vector<PortHolder> others = otherPortHolders(st.st_rdev, ::getpid()); !others.empty()) {
            ::close(fd);
            m_details = {others.front().program, QString::number(others.front().pid)};
            return CommError::PortHeld;
        }
    }

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return CommError::BadDevice;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) {
        ::close(fd);
        return CommError::BaudUnsupported;
    }
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return CommError::StateNotSet;
    }
    // Keep programs that do not use flock from opening the port while we hold it.
    ::ioctl(fd, TIOCEXCL);
    // The descriptor stays non-blocking: writes and reads wait in poll(), with a bound.
    // Only stale input is dropped. Flushing output too would, on a pseudo-terminal, throw away the
    // previous command's bytes that the far end has not read yet.
    ::tcflush(fd, TCIFLUSH);

    m_fd = fd;
    m_error = 0;
    m_input.clear();
    return CommError::None;
}

void TtyPort::close()
{
    if (m_fd < 0)
        return;
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
    m_input.clear();
}

qint64 TtyPort::write(const char* data, qint64 size, int timeoutMs)
{
    if (m_fd < 0) {
        m_error = CommError::PortNotOpen;
        return -1;
    }
    qint64 done = 0;
    bool waited = false;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            m_error = ioErrorCode(errno);
            return done > 0 ? done : -1;
        }
        // The kernel's buffer is full: wait for room once, within the caller's time.
        if (waited || timeoutMs <= 0)
            break;
        pollfd pfd{m_fd, POLLOUT, 0};
        int rc;
        do {
            rc = ::poll(&pfd, 1, timeoutMs);
        } while (rc < 0 && errno == EINTR);
        waited = true;
        if (rc > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(pfd.revents & POLLOUT)) {
            m_error = CommError::PortMissing;
            return done > 0 ? done : -1;
        }
    }
    return done;
}

int TtyPort::outputPending()
{
    int pending = 0;
    if (m_fd < 0 || ::ioctl(m_fd, TIOCOUTQ, &pending) != 0)
        return 0;
    return pending;
}

void TtyPort::drain()
{
    if (m_fd < 0)
        return;
    while (::tcdrain(m_fd) != 0 && errno == EINTR) {
    }
}

void TtyPort::collect()
{
    if (m_fd < 0)
        return;
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0 || waiting <= 0)
        return;
    const qsizetype old = m_input.size();
    m_input.resize(old + waiting);
    const ssize_t n = ::read(m_fd, m_input.data() + old, size_t(waiting));
    if (n < 0 && errno != EAGAIN && errno != EINTR)
        m_error = ioErrorCode(errno);
    m_input.resize(old + (n > 0 ? n : 0));
    // A line full of noise never grows the input beyond what the longest answer needs.
    if (m_input.size() > kInputCapBytes)
        m_input.remove(0, m_input.size() - kInputCapBytes);
}

int TtyPort::inputCount()
{
    collect();
    return int(m_input.size());
}

void TtyPort::discardInput()
{
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIFLUSH);
    m_input.clear();
}

QByteArray TtyPort::takeInput()
{
    collect();
    QByteArray bytes;
    bytes.swap(m_input);
    return bytes;
}

bool TtyPort::waitForInput(int timeoutMs)
{
    if (m_fd < 0)
        return false;
    pollfd pfd{m_fd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&pfd, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    if (rc > 0 && !(pfd.revents & POLLIN)) {
        // A hung-up line (an unplugged adapter, a closed pty master) never becomes readable:
        // sleep out the wait instead of spinning on the error flag.
        if (pfd.revents & (POLLERR | POLLNVAL))
            m_error = CommError::PortMissing;
        ::poll(nullptr, 0, timeoutMs);
        return false;
    }
    return rc > 0;
}
