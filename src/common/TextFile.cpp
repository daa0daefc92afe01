#include "common/TextFile.h"

#include "common/SaveFailures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextFile {

namespace {

// Closes a descriptor on every way out.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

QString fromBytes(const QByteArray& bytes)
{
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLocal8Bit(bytes);
    return QString(decoder.decode(bytes));
}

// Why a step of a save failed, as the operator can act on it.
QString reasonFor(int err, const QString& folder)
{
    switch (err) {
    case EACCES:
    case EPERM: return QStringLiteral("没有在文件夹 %1 中写入的权限").arg(folder);
    case EROFS: return QStringLiteral("文件夹 %1 所在的磁盘是只读的").arg(folder);
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足");
    case EISDIR: return QStringLiteral("同名的文件夹占据了这个文件的位置");
    case ENOENT: return QStringLiteral("文件夹 %1 不存在").arg(folder);
    case ENOTDIR: return QStringLiteral("路径 %1 中有同名的文件占据了文件夹的位置").arg(folder);
    case EIO: return QStringLiteral("磁盘读写出错");
    case EFBIG: return QStringLiteral("文件超过了磁盘允许的大小");
    case ENAMETOOLONG: return QStringLiteral("文件路径太长");
    case ELOOP: return QStringLiteral("路径中的链接层数太多（链接可能指向自己）");
    case EMFILE:
    case ENFILE: return QStringLiteral("同时打开的文件太多");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("文件正被系统占用");
    case EXDEV: return QStringLiteral("临时文件和目标文件不在同一个磁盘上");
    case ENOMEM: return QStringLiteral("内存不足");
    // The system's own words would be English on most desktops: the number lets a helper look it up.
    default: return QStringLiteral("系统错误（错误号 %1）").arg(err);
    }
}

// The temporary's name: the file's own name and six letters or digits, as a save has always named
// it, so start-up finds what a killed save left behind.
QByteArray temporaryName(const QByteArray& target)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = target + '.';
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool replaceWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
    QString target = QFileInfo(path).absoluteFilePath();
    const QString ownFolder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(ownFolder)) {
        *reason = QStringLiteral("无法创建文件夹 %1").arg(ownFolder);
        return false;
    }
    // A link the user put in place of the file (the file kept elsewhere) is followed to its file.
    // Its folder is not created: it may be a drive that is not mounted just now. A link to anything
    // but a file (a device, a FIFO, a folder) is no file of ours: the link itself is replaced, and
    // what it points to is never touched.
    if (const QFileInfo link(target); link.isSymLink()) {
        const QString linked = link.symLinkTarget();
        struct stat st{};
        if (::stat(QFile::encodeName(linked).constData(), &st) == 0 ? S_ISREG(st.st_mode) : errno == ENOENT)
            target = linked;
    }
    const QString folder = QFileInfo(target).absolutePath();
    const QByteArray targetName = QFile::encodeName(target);
    // What stands at the place itself, a link not followed: only a regular file there hands its
    // permissions on. A link that is replaced says nothing of the file's mode (a link to /dev/null
    // would make the file world-writable), nor does a FIFO: the new file gets the ordinary mode.
    struct stat old{};
    const bool existed = ::lstat(targetName.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) {
        *reason = reasonFor(EISDIR, folder);
        return false;
    }
    const bool keepMode = existed && S_ISREG(old.st_mode);

    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = temporaryName(targetName);
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *reason = reasonFor(errno, folder);
        return false;
    }
    Fd temp(fd);
    // Held until the temporary has taken the file's place: start-up leaves a locked one alone.
    ::flock(fd, LOCK_EX);
    // The file keeps its permissions, and the program can write it again next time; the folder's
    // permission alone decides whether a file may be replaced.
    if (keepMode)
        ::fchmod(fd, (old.st_mode & 07777) | S_IWUSR);
    int err = 0;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0 || ::rename(tempName.constData(), targetName.constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(tempName.constData());
        *reason = reasonFor(err, folder);
        return false;
    }
    // The folder is not synced: after a power cut the old file may come back, but whole.
    return true;
}

} // namespace

std::optional<QByteArray> readBytes(const QString& path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Checked before opening: opening a FIFO waits for a writer, opening a device may act on it.
    struct stat st{};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return std::nullopt;
    Fd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // And again on what was opened, in case the file was swapped in between.
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return std::nullopt;
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    // A file that grew past its cap while being read is no more trusted than a big one.
    if (got > maxBytes)
        return std::nullopt;
    bytes.truncate(got);
    return bytes;
}

std::optional<QString> readText(const QString& path, qint64 maxBytes)
{
    const std::optional<QByteArray> bytes = readBytes(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    return fromBytes(*bytes);
}

std::optional<QStringList> readLines(const QString& path, qint64 maxBytes)
{
    const std::optional<QList<QByteArray>> bytes = readByteLines(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    QStringList lines;
    lines.reserve(bytes->size());
    for (const QByteArray& line : *bytes)
        lines.append(decode(line));
    return lines;
}

std::optional<QList<QByteArray>> readByteLines(const QString& path, qint64 maxBytes)
{
    const std::optional<QByteArray> bytes = readBytes(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    // Code page 936 never uses CR or LF as the second byte of a character: the bytes split where
    // the text would.
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = bytes->size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes->at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes->mid(start, i - start));
        if (c == '\r' && i + 1 < size && bytes->at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(bytes->mid(start));
    return lines;
}

QString decode(const QByteArray& bytes)
{
    // A line as it stands in its file, before its line end: a first byte of a character cut off by
    // the line's end reads as U+FFFD, as a whole file reads it, and is not dropped.
    QString text = fromBytes(bytes + '\n');
    text.chop(1);
    return text;
}

QByteArray encode(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLocal8Bit();
}

QByteArray keepBytes(const QString& text, const QByteArray& asRead)
{
    return decode(asRead) == text ? asRead : encode(text);
}

std::optional<QString> readFirstLine(const QString& path, qint64 maxBytes)
{
    std::optional<QStringList> lines = readLines(path, maxBytes);
    if (!lines)
        return std::nullopt;
    return lines->isEmpty() ? QString() : lines->first();
}

bool write(const QString& path, const QString& text, QString* error)
{
    return writeBytes(path, encode(text), error);
}

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    QString reason;
    if (replaceWhole(path, bytes, &reason))
        return true;
    if (error)
        *error = reason;
    SaveFailures::report(QFileInfo(path).absoluteFilePath(), reason);
    return false;
}

bool isSaveTemporary(const QString& fileName)
{
    // Only next to the program's own text files, so nothing of the user's is ever taken for one.
    static const QRegularExpression temporary(QStringLiteral("^.+\\.txt\\.[A-Za-z0-9]{6}$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return temporary.match(fileName).hasMatch();
}

int removeStaleTemporaries(const QString& folder)
{
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !isSaveTemporary(entry.fileName()))
            continue;
        const QByteArray name = QFile::encodeName(entry.absoluteFilePath());
        Fd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        // A save in progress holds its temporary locked; a killed one released the lock with its life.
        if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::unlink(name.constData()) == 0)
            ++removed;
    }
    return removed;
}

qsizetype encodedLength(QStringView text)
{
    // One encoder per thread: opening the code page converter costs more than measuring a line.
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QStringView character = text.mid(i, pair ? 2 : 1);
        length += character[0].unicode() < 0x80 || QByteArray(encoder.encode(character)).size() < 2 ? 1 : 2;
        i += pair ? 1 : 0;
    }
    return length;
}

std::optional<int> parseWholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> parseDecimal(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toDouble();
}

std::optional<qint64> parseRounded(const QString& text)
{
    const std::optional<double> value = parseDecimal(text);
    if (!value || std::fabs(*value) > 9.0e15)
        return std::nullopt;
    return qint64(std::nearbyint(*value)); // the default rounding mode: halves to even
}

} // namespace TextFile
