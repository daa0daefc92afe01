#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Who put a command on the line.
enum class SendSource { Operator, Rundown, Schedule, Network };
// How it ended. Unconfirmed: written, and the devices never confirm such a command. Missed: a
// scheduled run that was not sent because its time had passed.
enum class SendOutcome { Confirmed, Unconfirmed, Failed, Refused, Cancelled, Missed };

// One row of the history: one command that reached a line (or a scheduled run that never did).
struct SendRecord
{
    qint64 id = 0;      // given by the store
    QDateTime at;       // when it was sent, UTC
    SendSource source = SendSource::Operator;
    QString command;    // the command in the operator's words: "刷新发送（滚动—内置大号字库）"
    QString target;     // "广播", "地址 7", "地址队列：3 45 200"
    QString port;       // "COM1"
    QString device;     // "/dev/ttyUSB0"
    int baud = 0;
    qint64 bytes = 0;   // bytes written to the line
    SendOutcome outcome = SendOutcome::Confirmed;
    QString summary;    // the caption's text, or the picture's file name and size
    QString error;      // why it failed; empty otherwise
    QString replay;     // what sends it again (JSON); empty when it cannot be sent again

    bool operator==(const SendRecord&) const = default;
};

// The words the database keeps ("operator", "confirmed"), and the operator's names for them.
QString sourceKey(SendSource source);
std::optional<SendSource> sourceFromKey(const QString& key);
QString sourceText(SendSource source);
QString outcomeKey(SendOutcome outcome);
std::optional<SendOutcome> outcomeFromKey(const QString& key);
QString outcomeText(SendOutcome outcome);

inline constexpr SendSource kAllSources[] = {SendSource::Operator, SendSource::Rundown, SendSource::Schedule,
                                             SendSource::Network};
inline constexpr SendOutcome kAllOutcomes[] = {SendOutcome::Confirmed, SendOutcome::Unconfirmed,
                                               SendOutcome::Failed,    SendOutcome::Refused,
                                               SendOutcome::Cancelled, SendOutcome::Missed};

// The history's time text: ISO 8601, UTC, milliseconds ("2026-12-15T19:30:00.123Z"); fixed width,
// so text order is time order.
QString historyTimeText(const QDateTime& at);
QDateTime historyTimeFromText(const QString& text);

// The history's columns as the operator reads them, in the view and in an export.
enum class HistoryColumn { At, Source, Command, Target, Port, Device, Baud, Bytes, Outcome, Summary, Error };
inline constexpr int kHistoryColumnCount = 11;
QString historyColumnTitle(HistoryColumn column);
