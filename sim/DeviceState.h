#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <vector>

namespace sim {

// How a device is set up before it is put on the line.
struct DeviceConfig
{
    quint8 address = 0;
    quint8 version = 0x21;
    int baudCode = 7;
};

// What a device does wrong when told to. Silent and Late devices still act on every command;
// only their answers are withheld or delayed. Corrupt answers have every byte inverted (XOR 0xFF),
// so a single acknowledge 99 becomes 66 and a nudge reply fails its own check byte.
enum class Fault
{
    None,
    Silent,
    Late,
    Corrupt,
};

// The scrolling parameters, as the 13-byte parameter block carries them. The defaults are those a
// device leaves the factory with (the panel's defaults: endless, line 400, speed 8, 30 s pause).
struct ScrollParameters
{
    quint8 countCode = 26;
    quint16 vertical = 400;
    quint8 brightness = 2;
    quint8 background = 0;
    quint8 barTop = 8;
    quint8 barBottom = 22;
    quint8 speed = 8;
    quint8 offset = 4;
    quint8 video = 0;
    bool keep = true;
    quint16 intervalSeconds = 30;
};

// The static layer's picture: a temporary picture, a static download or built-in-font static text.
struct StaticPicture
{
    int bytesPerRow = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    quint8 attribute = 16 + 32 * 1;
    QByteArray dots;
};

struct StaticText
{
    quint8 font = 0;
    quint8 spacing = 0;
    quint8 offset = 0;
    quint16 vertical = 0;
    quint8 attribute = 0;
    QByteArray text;
};

struct Shortcut
{
    quint8 size = 0;
    QByteArray body;
};

// The station logo; no command of the program sets it, so a device reports what it was built with.
struct Logo
{
    quint8 widthDiv8 = 0;
    quint16 height = 481; // 481 and above: no logo
    quint8 offset = 0;
    quint16 vertical = 0;
    quint8 attribute = 0x80 | 16;
};

// Everything a device remembers. A copy of it is a snapshot for tests and for the log.
struct DeviceState
{
    quint8 address = 0;
    quint8 version = 0x21;
    int baudCode = 7;

    // Layers and switches (0xAB and 0x19 caption, 0x13 display switches).
    bool captionOn = true;
    quint8 displayItems = 7; // bit 0 scrolling, bit 1 static picture, bit 2 logo
    bool intervalOn = true;
    int restarts = 0;
    int startupErasures = 0;
    std::vector<quint8> displaySwitches; // the 0x13 codes heard, in order
    int addressWrites = 0;               // 0x11 frames heard, the refused address 255 included

    // Scrolling (0x20, 0x22, 0x83, 0x85, 0x87).
    ScrollParameters scroll;
    QByteArray scrollText;
    quint8 scrollFont = 0;
    QByteArray bootScrollText;
    quint16 lastScrollOperation = 0xFFFF; // as the caption report codes it

    // Whether a layer shows what was last sent to it: set by every command that puts content on the
    // layer, cleared when an automatic close of that layer runs out.
    bool scrollShown = false;
    bool staticShown = false;

    // The last automatic close order (0x24; layer 1 scrolling, 0 static) and how many came. The
    // running timers are the device's own; see SimDevice::nextDeadlineMs().
    quint16 autoCloseSeconds = 0;
    quint8 autoCloseLayer = 0;
    int autoCloseOrders = 0;
    int autoClosesRun = 0; // closes that ran out

    // Static layer (0x23, 0x88, 0x89, 0xA8, 0xA9, 0xAA).
    StaticPicture staticPicture;
    StaticText staticText;
    quint8 currentStatic = 0; // 0 none, 1 temporary, n >= 2 stored picture n - 1
    quint8 bootPicture = 0;
    quint16 bootStaticSeconds = 0;
    Logo logo;

    // Stored content (0x80, 0x81, 0x91).
    std::array<QByteArray, 30> largeMessages;
    std::array<QByteArray, 30> smallMessages;
    std::array<Shortcut, 16> shortcuts;
    quint8 bootShortcut = 0;
    QByteArray fontLibrary; // 51 blocks of 4096 bytes once the first block arrived
    int fontBlocksReceived = 0;
};

} // namespace sim
