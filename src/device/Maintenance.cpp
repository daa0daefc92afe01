#include "device/Maintenance.h"

#include "common/Prompter.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"

void SendCaptionToggle(SerialLink& link, Prompter& prompter, int value)
{
    if (!link.OpenPort())
        return;
    const quint8 v = quint8(value);
    link.WriteBytes(CommandFrame::build(kBroadcast, CommandClass::CaptionToggle, {v, v}));
    // No drain: the device's answer may start while the frame is still leaving the port.
    if (link.ReceiveReply(1, 1550) != QLatin1String("99"))
        prompter.inform(QStringLiteral("通信应答错误！"));
    link.ClosePort();
}
