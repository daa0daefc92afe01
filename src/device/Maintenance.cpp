#include "device/Maintenance.h"

#include "common/Prompter.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"

bool SendCaptionToggle(SerialLink& link, Prompter& prompter, int value)
{
    if (!link.OpenPort())
        return false;
    const quint8 v = quint8(value);
    bool acknowledged = false;
    // No drain: the device's answer may start while the frame is still leaving the port.
    if (link.WriteBytes(CommandFrame::build(kBroadcast, CommandClass::CaptionToggle, {v, v}))) {
        acknowledged = link.ReceiveReply(1, 1550) == QLatin1String("99");
        // A line that went away during the wait has been reported already.
        if (!acknowledged && !link.failed())
            prompter.inform(QStringLiteral("通信应答错误！"));
    }
    link.ClosePort();
    return acknowledged;
}
