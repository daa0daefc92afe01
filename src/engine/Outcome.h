#pragma once

#include <QString>

// How a command ended: one value carried from the port to the status line and the history.
enum class Outcome
{
    Confirmed,   // on the line, and the devices acknowledged it
    Unconfirmed, // on the line; the devices never confirm such a command
    Refused,     // nothing went out: a check, the operator or the port stopped it before the first byte
    Cancelled,   // the operator stopped it; the result's detail says what reached the devices
    ReplyError,  // the devices answered wrongly or not at all
    CommError,   // the port failed; the result carries the comm-error code
    PortMissing, // the device node is not there
    LineDropped, // the network connection or the adapter went away during the command
    Busy,        // the line's queue was full; nothing was queued
    Late,        // a scheduled run waited too long for the line; sent late, it would mislead
};

struct CommandResult
{
    Outcome outcome = Outcome::Refused;
    int code = 0;   // the comm-error code of CommError, PortMissing and LineDropped
    QString detail; // the command's own words: "已发送 36/51 块"

    static CommandResult of(Outcome outcome, QString detail = {}) { return {outcome, 0, std::move(detail)}; }
};

// The bytes are on the line (whether or not anyone confirmed them).
inline bool wentOut(Outcome o)
{
    return o == Outcome::Confirmed || o == Outcome::Unconfirmed;
}

// The status line's words after the bytes written: "设备已确认", "设备回复错误", ...
QString outcomeWords(Outcome outcome);
