/*
 * Builds the addressed frames for display switches, the caption switch and device control, and
 * sends each through SendAddressed with its AddressTarget, reading no reply. Two broadcast
 * commands work on their own. The caption toggle waits for 0x99 acknowledgements. The baud change
 * writes at the current speed and then stores the new speed's settings on the link.
 */
#include "device/Maintenance.h"

#include "common/Prompter.h"
#include "link/BaudCode.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"

QByteArray displaySwitchFrame(const AddressTarget& to, DisplaySwitch code)
{
    return CommandFrame::build(to.target, CommandClass::DisplaySwitch, {0x00, quint8(code), to.queueCount});
}

QByteArray captionSwitchFrame(const AddressTarget& to, bool on)
{
    return CommandFrame::build(to.target, CommandClass::CaptionSwitch, {quint8(on ? 1 : 0), to.queueCount});
}

QByteArray deviceControlFrame(const AddressTarget& to, DeviceControl code)
{
    return CommandFrame::build(to.target, CommandClass::DeviceControl, {quint8(code), to.queueCount});
}

bool SendDisplaySwitch(SerialLink& link, const AddressTarget& to, DisplaySwitch code)
{
    return SendAddressed(link, displaySwitchFrame(to, code), to);
}

bool SendCaptionSwitch(SerialLink& link, const AddressTarget& to, bool on)
{
    return SendAddressed(link, captionSwitchFrame(to, on), to);
}

bool SendDeviceControl(SerialLink& link, const AddressTarget& to, DeviceControl code)
{
    return SendAddressed(link, deviceControlFrame(to, code), to);
}

bool SendCaptionToggle(SerialLink& link, Prompter& prompter, int value)
{
    if (!link.OpenPort())
        return false;
    // Only the low byte of value is kept, and it is sent twice in the payload.
    const quint8 v = quint8(value);
    bool acknowledged = false;
    // No drain: the device's answer may start while the frame is still leaving the port.
    if (link.WriteBytes(CommandFrame::build(kBroadcast, CommandClass::CaptionToggle, {v, v}))) {
        // Every device on the line answers the broadcast: one 0x99 each is success.
        acknowledged = link.ReceiveAcknowledgements(char(0x99), 1550) > 0;
        // A line that went away during the wait has been reported already.
        if (!acknowledged && !link.failed())
            prompter.inform(QStringLiteral("通信应答错误！"));
    }
    link.ClosePort();
    return acknowledged;
}

bool SendBaudChange(SerialLink& link, int baudCode)
{
    // Any nonzero result from OpenPortReported counts as failure.
    if (link.OpenPortReported() != 0)
        return false;
    const bool sent =
        link.WriteBytes(CommandFrame::build(kBroadcast, CommandClass::SetBaud, {0x77, quint8(baudCode)})) &&
        link.DrainOutput();
    link.ClosePort();
    // The new settings are stored only when the write went out and the link reports no failure,
    // because the devices switch speed on receipt and the old settings would no longer reach them.
    if (sent && !link.failed())
        link.setSettings(settingsText(baudCode));
    return sent && !link.failed();
}
