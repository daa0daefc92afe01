#pragma once

#include <QString>

#include <optional>
#include <utility>

class QSqlError;

// What went wrong with the database, in kinds the caller can act on. Every failure leaves the
// other data as it was; the program keeps sending without history.
enum class StoreFault {
    CannotOpen,   // the folder or the file cannot be opened or created
    Damaged,      // not a database, or one whose pages are broken
    TooNew,       // written by a newer program; left untouched
    Locked,       // another copy held the database longer than the busy time-out
    DiskFull,     // the disk (or the user's quota) is full
    ReadOnly,     // the file or its folder cannot be written
    NotOpen,      // the database was never opened (its opening failed before)
    NoSuchItem,   // the rundown item is gone (another copy of the program deleted it)
    WriteFailed,  // an export's destination failed
    Failed,       // anything else the database reported
};

struct StoreError
{
    StoreFault fault = StoreFault::Failed;
    QString message; // for the operator, in Chinese, naming the file
    QString detail;  // the database's own words, for the log

    // A failure reported by the database driver, on the database file at `path`.
    static StoreError fromSql(const QSqlError& error, const QString& path);
};

// A value or the error that kept it from being made.
template <typename T>
class StoreResult
{
public:
    StoreResult(T value) : m_value(std::move(value)) {}
    StoreResult(StoreError error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const StoreError& error() const { return *m_error; }

private:
    std::optional<T> m_value;
    std::optional<StoreError> m_error;
};

template <>
class StoreResult<void>
{
public:
    StoreResult() = default;
    StoreResult(StoreError error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    const StoreError& error() const { return *m_error; }

private:
    std::optional<StoreError> m_error;
};
