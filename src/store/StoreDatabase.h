#pragma once

#include "store/Migrations.h"
#include "store/StoreError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QSqlQuery;

struct StoreOptions
{
    // How long a write waits for another copy of the program to finish its own. Both copies only
    // hold the lock for one short statement, so this is only reached when something is wrong.
    int busyTimeoutMs = 2000;
};

// The program's one SQLite file (rundown, schedules, history), opened through Qt SQL in WAL mode
// so that a second copy of the program reads and writes the same file. A connection belongs to
// the thread that opened it: each thread that needs the database opens its own StoreDatabase.
class StoreDatabase
{
public:
    static const QString kFileName; // "captiondesk.sqlite", in the settings folder

    explicit StoreDatabase(const QString& path, StoreOptions options = {});
    ~StoreDatabase();
    StoreDatabase(const StoreDatabase&) = delete;
    StoreDatabase& operator=(const StoreDatabase&) = delete;

    // Opens the file (creating it when missing) and upgrades an older schema. A file that is no
    // database, or was written by a newer program, is closed again without a single write.
    StoreResult<void> open(const QList<Migration>& migrations = storeMigrations());
    bool isOpen() const { return m_db.isOpen(); }
    // Why the last open failed; the error every call gives while the database is not open.
    StoreError notOpenError() const;

    QString path() const { return m_path; }
    int schemaVersion() const { return m_version; }
    QSqlDatabase& connection() { return m_db; }

    StoreError errorOf(const QSqlQuery& query) const;
    // A statement with no input and no result (PRAGMA, BEGIN, COMMIT).
    StoreResult<void> exec(const QString& sql);
    // Prepares `sql` on this connection with each ? bound to `values` in order, and runs it
    // forward-only; the rows are read from `query`.
    StoreResult<void> run(QSqlQuery& query, const QString& sql, const QVariantList& values = {});

private:
    StoreResult<int> readVersion();
    StoreResult<void> migrate(const QList<Migration>& migrations);
    StoreError fail(StoreError error);

    QString m_path;
    StoreOptions m_options;
    QString m_connectionName;
    QSqlDatabase m_db;
    int m_version = 0;
    std::optional<StoreError> m_openError;
};

// A text as the database keeps it: an empty one, never NULL (the driver binds a null QString as
// NULL, which the NOT NULL columns refuse).
inline QString storedText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A write transaction that takes the write lock at once (waiting up to the busy time-out), so two
// copies of the program never both start writing and one of them fail halfway. Rolled back unless
// committed.
class StoreTransaction
{
public:
    explicit StoreTransaction(StoreDatabase& db) : m_db(db) {}
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    StoreResult<void> begin();
    StoreResult<void> commit();

private:
    StoreDatabase& m_db;
    bool m_open = false;
};
