#pragma once

#include "link/Addressing.h"

#include <QByteArray>

class Prompter;
class SerialLink;

// The display switches of class 0x13. Resuming the pauses sends the same code as switching the
// scrolling and its pauses on: the devices know no separate "pauses on" (11 is never sent).
enum class DisplaySwitch : quint8 {
    CancelInterval = 8,
    ScrollAndIntervalOff = 9,
    ScrollAndIntervalOn = 10,
    StaticOff = 12,
    StaticOn = 13,
    LogoOff = 14,
    LogoOn = 15,
    ScrollOn = 16,
    EndlessScroll = 17,
};

// Class 0x15: a restart, or the erasure of everything the device shows when it starts.
enum class DeviceControl : quint8 {
    Restart = 5,
    EraseStartupDisplay = 6,
};

// The frames with the target and queue count of the address mode; the queue follows as a second
// write (SendAddressed).
QByteArray displaySwitchFrame(const AddressTarget& to, DisplaySwitch code);
QByteArray captionSwitchFrame(const AddressTarget& to, bool on);
QByteArray deviceControlFrame(const AddressTarget& to, DeviceControl code);

// None of these reads a reply: the devices never acknowledge them. Each opens and closes the port;
// false when the port could not be opened or a write failed (the operator has been told).
bool SendDisplaySwitch(SerialLink& link, const AddressTarget& to, DisplaySwitch code);
bool SendCaptionSwitch(SerialLink& link, const AddressTarget& to, bool on);
bool SendDeviceControl(SerialLink& link, const AddressTarget& to, DeviceControl code);

// 5A 5B FF 17 77 b at the line's current speed to every device, which switch to baud code b at once
// and do not answer; the port then runs at b. Opens the port when it is closed and closes it.
// False when the port could not be opened or the write failed (already shown).
bool SendBaudChange(SerialLink& link, int baudCode);

// The toolbar's caption switch: always to every device, each of which acknowledges with 0x99.
// value 0 switches the caption layer off, 1 on. True when the devices acknowledged.
bool SendCaptionToggle(SerialLink& link, Prompter& prompter, int value);
