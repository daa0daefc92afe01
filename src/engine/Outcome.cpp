/*
 * Maps each way a command can end to the short Chinese phrase the status line shows once the
 * command has been handled.
 */
#include "engine/Outcome.h"

QString outcomeWords(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Confirmed: return QStringLiteral("设备已确认");
    case Outcome::Unconfirmed: return QStringLiteral("设备对此命令不回复确认");
    case Outcome::Refused: return QStringLiteral("未发送");
    case Outcome::Cancelled: return QStringLiteral("已取消");
    case Outcome::ReplyError: return QStringLiteral("设备回复错误");
    // A failed write and a missing device node show the same words; the two stay apart in the
    // result's outcome and code.
    case Outcome::CommError:
    case Outcome::PortMissing: return QStringLiteral("写入失败，命令已中止");
    case Outcome::LineDropped: return QStringLiteral("连接已断开，命令已中止");
    case Outcome::Busy: return QStringLiteral("队列已满，未发送");
    case Outcome::Late: return QStringLiteral("已错过，未发送");
    }
    // Reached only for a value outside the enumeration; it yields an empty string.
    return {};
}
