#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <vector>
#include <optional>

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
// so a single acknowledge 99 becomes 66 and a nudge reply fails its own check byte. BadCheck
// answers have only their last byte off by one bit (XOR 0x01): a nudge reply keeps its position
// but fails its check (00 10 10 becomes 00 10 11), an acknowledge 99 becomes 98.
enum class Fault
{
    None,
    Silent,
    Late,
    Corrupt,
    BadCheck,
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

// The static picture's place and attribute as the device keeps them for its next start (0xA8).
struct SavedPlacement
{
    int x = 0;
    int y = 0;
    quint8 attribute = 16 + 32 * 4;
    int saves = 0;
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

// One segment of a combined shortcut: built-in-font text (its character codes) or a call of the
// stored short message `number` (0..29) of the shortcut's size.
struct ShortcutSegment
{
    bool message = false;
    quint8 number = 0;
    QByteArray text;

    bool operator==(const ShortcutSegment&) const = default;
};

struct Shortcut
{
    quint8 size = 0;
    QByteArray body;
    std::vector<ShortcutSegment> segments;
};

// A stored graphic short message: its cells as packed (cells x C x C / 8 bytes) and whether the
// trailer marked it as a picture (A1 F5) or typed text (A1 EE).
struct StoredMessage
{
    quint8 cells = 0;
    QByteArray dots;
    bool picture = false;

    bool isEmpty() const { return cells == 0; }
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

// The display items a device shows (DeviceState::displayItems), as its caption report codes them.
inline constexpr quint8 kShowScroll = 1;
inline constexpr quint8 kShowStatic = 2;
inline constexpr quint8 kShowLogo = 4;

// Everything a device remembers. A copy of it is a snapshot for tests and for the log.
struct DeviceState
{
    quint8 address = 0;
    quint8 version = 0x21;
    int baudCode = 7;

    // Layers and switches (0xAB and 0x19 caption, 0x13 display switches).
    bool captionOn = true;
    quint8 displayItems = kShowScroll | kShowStatic | kShowLogo;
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

    // When the caption last started from its beginning, on the clock the frames arrive by: new
    // scroll content, new scroll parameters, a switch that turns scrolling on, a restart.
    qint64 scrollStartMs = 0;
    // When the device last restarted (0x15 code 5); it then shows its start-up display.
    std::optional<qint64> restartMs;

    // The last automatic close order (0x24; layer 1 scrolling, 0 static) and how many came. The
    // running timers are the device's own; see SimDevice::nextDeadlineMs().
    quint16 autoCloseSeconds = 0;
    quint8 autoCloseLayer = 0;
    int autoCloseOrders = 0;
    int autoClosesRun = 0; // closes that ran out

    // Static layer (0x23, 0x88, 0x89, 0xA8, 0xA9, 0xAA).
    StaticPicture staticPicture;
    SavedPlacement savedPlacement;
    StaticText staticText;
    quint8 currentStatic = 0; // 0 none, 1 temporary, n >= 2 stored picture n - 1
    bool staticIsText = false; // the temporary static is the built-in-font text (0x23), not dots
    qint64 staticStartMs = 0;  // when content last came to the static layer
    quint8 bootPicture = 0;
    quint16 bootStaticSeconds = 0;
    Logo logo;

    // Stored content (0x80, 0x81, 0x91).
    std::array<StoredMessage, 30> largeMessages;
    std::array<StoredMessage, 30> smallMessages;
    std::array<Shortcut, 16> shortcuts;
    quint8 bootShortcut = 0;
    QByteArray fontLibrary; // 51 blocks of 4096 bytes once the first block arrived
    int fontBlocksReceived = 0;
};

} // namespace sim
