#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <initializer_list>

// Every command starts 5A 5B, then the target address (FF = every device) and the command
// class; the class's parameters follow. Frames carry no length field and no checksum.
enum class CommandClass : quint8 {
    VersionQuery = 0x10,
    AddressWrite = 0x11,
    AddressQuery = 0x12,
    DisplaySwitch = 0x13,
    DeviceControl = 0x15,
    SetBaud = 0x17,
    CaptionSwitch = 0x19,
    ScrollParameters = 0x20,
    ScrollText = 0x22,
    StaticText = 0x23,
    AutoClose = 0x24,
    StoreShortcut = 0x80,
    ShortMessage = 0x81,
    ShowMessageReplace = 0x83,
    CaptionInfo = 0x84,
    ShowMessageAppend = 0x85,
    Shortcut = 0x87,
    DotPicture = 0x88,
    StoredPicture = 0x89,
    FontBlock = 0x91,
    StorePosition = 0xA8,
    NudgeHorizontal = 0xA9,
    NudgeVertical = 0xAA,
    CaptionToggle = 0xAB,
};

inline constexpr quint8 kBroadcast = 0xFF;
inline constexpr char kAckStored = char(0x99);
inline constexpr char kAckFontBlock = char(0x55);

namespace CommandFrame {

QByteArray build(quint8 target, CommandClass cls, QByteArrayView parameters = {});
QByteArray build(quint8 target, CommandClass cls, std::initializer_list<quint8> parameters);
// XOR of every byte in the range, the check byte some data blocks carry.
quint8 xorCheck(QByteArrayView bytes);

} // namespace CommandFrame
