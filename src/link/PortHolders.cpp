/*
 * Finds the processes other than `self` that hold the character device `rdev` open, by walking the
 * numeric entries under procRoot and their fd links. Each fd link is read first and only links to
 * an absolute path are stat'd and compared by device number. For a pseudo-terminal slave, a
 * process that also holds a ptmx master whose fdinfo names the same tty-index is left out as the
 * line's far end. The result carries each holder's comm name and is sorted by pid.
 */
#include "link/PortHolders.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// UNIX 98 pseudo-terminal slaves have majors 136 to 143; their number is what a master's fdinfo
// calls its tty-index.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

// Example: major 137, minor 5 gives (137 - 136) * 256 + 5 = 261; any other major gives -1, which
// turns the master check off.
int ptyIndex(dev_t rdev)
{
    const unsigned ma = major(rdev);
    if (ma < kPtySlaveMajorFirst || ma > kPtySlaveMajorLast)
        return -1;
    return int((ma - kPtySlaveMajorFirst) * 256 + minor(rdev));
}

// At most 4096 bytes; an empty array when the file cannot be opened.
QByteArray readSmall(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// readlink adds no terminating NUL, so its count gives the length; a failure gives an empty array.
QByteArray linkTarget(const QByteArray& path)
{
    char buffer[512];
    const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

} // namespace

std::vector<PortHolder> otherPortHolders(dev_t rdev, pid_t self, const QString& procRoot)
{
    const int pty = ptyIndex(rdev);
    std::vector<PortHolder> holders;
    const QStringList pids = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool numeric = false;
        // Entries such as "self" do not parse as numbers and are skipped, as is the caller's own
        // process.
        const pid_t pid = pid_t(name.toInt(&numeric));
        if (!numeric || pid == self)
            continue;
        const QString fdDir = procRoot + QLatin1Char('/') + name + QStringLiteral("/fd");
        bool holdsNode = false;
        bool holdsMaster = false;
        for (const QString& fd : QDir(fdDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QByteArray fdPath = QFile::encodeName(fdDir + QLatin1Char('/') + fd);
            // Sockets, pipes and the like are no device node: skip them without a stat.
            const QByteArray target = linkTarget(fdPath);
            if (!target.startsWith('/'))
                continue;
            // The tab and newline around the number make the match exact, so tty-index 26 never
            // matches a wanted 261.
            if (pty >= 0 && target.endsWith("ptmx")) {
                const QByteArray info = readSmall(procRoot + QLatin1Char('/') + name + QStringLiteral("/fdinfo/") + fd);
                holdsMaster = holdsMaster || info.contains("tty-index:\t" + QByteArray::number(pty) + '\n');
                continue;
            }
            struct stat st{};
            // stat follows the fd link to the node itself, so its st_rdev is the open device's
            // number.
            if (::stat(fdPath.constData(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == rdev)
                holdsNode = true;
        }
        if (holdsNode && !holdsMaster)
            holders.push_back({pid, QString::fromLocal8Bit(readSmall(procRoot + QLatin1Char('/') + name + QStringLiteral("/comm"))).trimmed()});
    }
    std::sort(holders.begin(), holders.end(), [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    return holders;
}
