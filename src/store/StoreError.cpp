/*
 * Turns a Qt SQL driver error into a StoreError. The native error code is read as a SQLite result
 * code and mapped to a StoreFault. That fault is paired with an operator message naming the file,
 * and the driver's own text is kept as the detail.
 */
#include "store/StoreError.h"

#include <QDir>
#include <QSqlError>

namespace {

// SQLite's primary result codes; the driver hands them on as the native error code.
enum SqliteCode {
    kSqliteBusy = 5,
    kSqliteLocked = 6,
    kSqliteReadOnly = 8,
    kSqliteCorrupt = 11,
    kSqliteFull = 13,
    kSqliteCantOpen = 14,
    kSqliteNotADb = 26,
};

// Only the kinds that fromSql can produce get their own message; every other kind falls through to
// the generic one.
QString faultMessage(StoreFault fault, const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    switch (fault) {
    case StoreFault::CannotOpen: return QStringLiteral("无法打开数据库文件 %1").arg(file);
    case StoreFault::Damaged: return QStringLiteral("数据库文件已损坏：%1").arg(file);
    case StoreFault::Locked: return QStringLiteral("数据库正被另一个程序长时间占用：%1").arg(file);
    case StoreFault::DiskFull: return QStringLiteral("磁盘已满，无法写入数据库：%1").arg(file);
    case StoreFault::ReadOnly: return QStringLiteral("数据库文件不能写入：%1").arg(file);
    case StoreFault::TooNew:
    case StoreFault::NotOpen:
    case StoreFault::NoSuchItem:
    case StoreFault::WriteFailed:
    case StoreFault::Failed: break;
    }
    return QStringLiteral("数据库出错：%1").arg(file);
}

} // namespace

StoreError StoreError::fromSql(const QSqlError& error, const QString& path)
{
    bool number = false;
    // Extended codes carry the primary one in their low byte.
    const int code = error.nativeErrorCode().toInt(&number) & 0xFF;
    StoreFault fault = StoreFault::Failed;
    if (number) {
        switch (code) {
        case kSqliteBusy:
        case kSqliteLocked: fault = StoreFault::Locked; break;
        case kSqliteReadOnly: fault = StoreFault::ReadOnly; break;
        case kSqliteCorrupt:
        case kSqliteNotADb: fault = StoreFault::Damaged; break;
        case kSqliteFull: fault = StoreFault::DiskFull; break;
        case kSqliteCantOpen: fault = StoreFault::CannotOpen; break;
        default: break;
        }
    }
    // The operator's message comes from the fault alone, while error.text() keeps the driver's own
    // words for the log.
    return {fault, faultMessage(fault, path), error.text()};
}
