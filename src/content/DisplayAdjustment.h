#pragma once

#include "content/StaticDisplay.h"

#include <QByteArray>

#include <optional>

class Prompter;
class SerialLink;

// Moving the static picture on the video and storing its place in the devices. These commands
// always go to every device on the line, whatever the address mode.

// The class byte names the axis.
enum class NudgeAxis : quint8
{
    Horizontal = 0xA9,
    Vertical = 0xAA,
};

enum class NudgeDirection : quint8
{
    LeftOrUp = 0,
    RightOrDown = 1,
};

// 5A 5B FF A9|AA d d: the direction, then its check byte (the XOR of the bytes from byte 4 on,
// which is the direction again).
QByteArray nudgeFrame(NudgeAxis axis, NudgeDirection direction);

// 5A 5B FF A8, X and Y big-endian, the attribute, 02, and the XOR of bytes 4 to 9.
QByteArray displayParamsFrame(const StaticDisplay& at);

// The device's answer to a nudge: its new position (high byte, low byte) and high XOR low.
struct NudgeReply
{
    int position = 0;
    bool checkOk = false;
};
// Nothing unless exactly three bytes came.
std::optional<NudgeReply> decodeNudgeReply(const QByteArray& bytes);

inline constexpr int kAdjustmentReplyMs = 1550;

// One nudge on a port the caller has opened. Every device on the line answers with its new
// position; the first device's is taken. A check byte that is wrong, or answers that are not whole,
// still give the first position (the device's best word) with checkOk false, and the operator is
// told "通信应答错误！2"; nothing when no answer came ("通信应答错误！") or the write failed (the link
// told the operator).
std::optional<NudgeReply> NudgeOffset(SerialLink& link, Prompter& prompter, NudgeAxis axis, NudgeDirection direction);

// Opens the port, sends the place and attribute for every device to set and keep, waits for 0x99
// and closes the port. "通信应答错误！" when it does not come; success shows nothing.
bool SaveDisplayParams(SerialLink& link, Prompter& prompter, const StaticDisplay& at);
