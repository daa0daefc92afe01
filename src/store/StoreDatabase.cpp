#include "store/StoreDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

const QString StoreDatabase::kFileName = QStringLiteral("captiondesk.sqlite");

namespace {

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("captiondesk-store-%1").arg(++counter);
}

} // namespace

StoreDatabase::StoreDatabase(const QString& path, StoreOptions options)
    : m_path(path), m_options(options), m_connectionName(nextConnectionName())
{
}

StoreDatabase::~StoreDatabase()
{
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    // Only once no QSqlDatabase handle is left, or Qt warns that the connection is still in use.
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

StoreError StoreDatabase::notOpenError() const
{
    if (m_openError)
        return {StoreFault::NotOpen, m_openError->message, m_openError->detail};
    return {StoreFault::NotOpen, QStringLiteral("数据库未打开：%1").arg(QDir::toNativeSeparators(m_path)), QString()};
}

StoreError StoreDatabase::errorOf(const QSqlQuery& query) const
{
    return StoreError::fromSql(query.lastError(), m_path);
}

StoreResult<void> StoreDatabase::exec(const QString& sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        return errorOf(query);
    return {};
}

StoreResult<void> StoreDatabase::run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!m_db.isOpen())
        return notOpenError();
    query = QSqlQuery(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return errorOf(query);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        return errorOf(query);
    return {};
}

StoreError StoreDatabase::fail(StoreError error)
{
    m_db.close();
    m_openError = error;
    return error;
}

StoreResult<void> StoreDatabase::open(const QList<Migration>& migrations)
{
    if (m_db.isOpen())
        return {};
    m_openError.reset();
    if (!m_db.isValid())
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!m_db.isValid()) {
        return fail({StoreFault::CannotOpen, QStringLiteral("缺少 SQLite 数据库驱动（Qt 的 QSQLITE），节目单和发送记录不可用"),
                     QString()});
    }
    if (!QFileInfo(QFileInfo(m_path).absolutePath()).isDir()) {
        return fail({StoreFault::CannotOpen,
                     QStringLiteral("无法打开数据库文件 %1").arg(QDir::toNativeSeparators(m_path)),
                     QStringLiteral("no such folder")});
    }
    m_db.setDatabaseName(m_path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_options.busyTimeoutMs));
    if (!m_db.open())
        return fail(StoreError::fromSql(m_db.lastError(), m_path));

    // Read before anything writes: a file that is no database or comes from a newer program stays
    // exactly as it is.
    const StoreResult<int> version = readVersion();
    if (!version.ok())
        return fail(version.error());
    const int latest = latestSchemaVersion(migrations);
    if (version.value() > latest) {
        return fail({StoreFault::TooNew,
                     QStringLiteral("数据库文件 %1 由较新版本的程序建立（版本 %2，本程序只认识到版本 %3），"
                                    "未作任何改动")
                         .arg(QDir::toNativeSeparators(m_path))
                         .arg(version.value())
                         .arg(latest),
                     QString()});
    }
    m_version = version.value();

    // WAL lets a second copy read while one writes; NORMAL syncs at checkpoints only, which a power
    // cut can cost the last commands of the history but never the file.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
        const StoreResult<void> done = exec(QLatin1String(pragma));
        if (!done.ok())
            return fail(done.error());
    }
    const StoreResult<void> migrated = migrate(migrations);
    if (!migrated.ok())
        return fail(migrated.error());
    return {};
}

StoreResult<int> StoreDatabase::readVersion()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return errorOf(query);
    return query.value(0).toInt();
}

StoreResult<void> StoreDatabase::migrate(const QList<Migration>& migrations)
{
    const int latest = latestSchemaVersion(migrations);
    if (m_version == latest)
        return {};
    StoreTransaction transaction(*this);
    if (StoreResult<void> begun = transaction.begin(); !begun.ok())
        return begun;
    // Another copy may have upgraded the file while this one waited for the lock.
    const StoreResult<int> current = readVersion();
    if (!current.ok())
        return current.error();
    for (const Migration& step : migrations) {
        if (step.version <= current.value())
            continue;
        for (const QString& statement : step.statements) {
            if (StoreResult<void> done = exec(statement); !done.ok())
                return done;
        }
        // A number from the table above, not input: PRAGMA takes no bound values.
        if (StoreResult<void> done = exec(QStringLiteral("PRAGMA user_version=%1").arg(step.version)); !done.ok())
            return done;
    }
    if (StoreResult<void> committed = transaction.commit(); !committed.ok())
        return committed;
    m_version = latest;
    return {};
}

StoreTransaction::~StoreTransaction()
{
    if (m_open)
        m_db.exec(QStringLiteral("ROLLBACK"));
}

StoreResult<void> StoreTransaction::begin()
{
    if (!m_db.isOpen())
        return m_db.notOpenError();
    StoreResult<void> begun = m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    m_open = begun.ok();
    return begun;
}

StoreResult<void> StoreTransaction::commit()
{
    StoreResult<void> committed = m_db.exec(QStringLiteral("COMMIT"));
    // A failed COMMIT leaves the transaction open in SQLite; the destructor rolls it back.
    m_open = !committed.ok();
    return committed;
}
