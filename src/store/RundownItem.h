#pragma once

#include "desk/Schedule.h"
#include "link/Addressing.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What a rundown item sends. Each kind is one thing the send panel or the static panel can send.
enum class RundownKind {
    ScrollText,        // scrolling caption in a built-in font: refresh or append, boot caption
    StoredMessage,     // graphic short message stored in the devices, slot 1-30
    Shortcut,          // combined scroll shortcut, slot 1-16
    StoredPicture,     // picture stored in the devices
    StaticBuiltInText, // static text in a built-in font
    StaticCustomText,  // static text drawn with a desktop font, sent as dots
    StaticPicture,     // picture file downloaded as the devices' static picture
    TemporaryPicture,  // picture file shown for the moment
    CaptionSwitch,     // caption layer on or off
};

enum class CaptionSize { Large, Small };

// Who an item goes to: every device, one address, or a queue of addresses.
enum class TargetMode { Broadcast, Address, Queue };

struct RundownTarget
{
    TargetMode mode = TargetMode::Broadcast;
    int address = 0;        // Address
    QList<int> queue;       // Queue, in order

    bool operator==(const RundownTarget&) const = default;
};

// The target as a command's frame carries it, and back.
AddressTarget addressTargetOf(const RundownTarget& target);
RundownTarget rundownTargetOf(const AddressTarget& target);

// The target as the history and the status line name it: "广播", "地址 7", "地址队列：3 45 200".
QString targetText(const RundownTarget& target);

// The inputs an item is sent with, as the panels hold them; each kind reads the fields it needs
// and the others keep their defaults.
struct RundownInputs
{
    QString text;                // caption or static text, CR LF between lines
    CaptionSize size = CaptionSize::Large; // built-in font, or the stored message's size
    bool append = false;         // put ahead of what scrolls instead of replacing it
    bool bootCaption = false;    // also make it what the devices show when switched on
    int autoCloseSeconds = 0;    // 0: never
    int slot = 1;                // stored message 1-30, shortcut 1-16, stored picture

    // Static content: where and how it shows.
    int horizontalOffset = 3;    // send panel's static modes, 0-62
    int x = 8;                   // static panel's picture, dots 0-1024
    int y = 150;                 // video lines from the top
    int background = 16;         // 0-16, 16: none
    int brightness = 1;
    int lineSpacing = 5;

    // Custom-font text.
    QString fontFamily;
    int dotSize = 32;
    bool bold = false;
    int shift = 0;
    int extraHeight = 0;
    bool vertical = false;       // written in columns

    // Pictures.
    QString picturePath;
    int threshold = 0;           // grey threshold adjustment, -500..500

    bool switchOn = true;        // CaptionSwitch

    bool operator==(const RundownInputs&) const = default;
};

// One prepared item of the rundown.
struct RundownItem
{
    qint64 id = 0;               // given by the store
    int position = 0;            // 0 is the first item
    QString label;
    RundownKind kind = RundownKind::ScrollText;
    RundownTarget target;
    RundownInputs inputs;
    std::optional<Schedule> schedule;
    QDateTime lastTaken;         // UTC; invalid when never taken
    QDateTime lastScheduledRun;  // the schedule's last run, sent or missed, UTC

    bool operator==(const RundownItem&) const = default;
};

// The words the database keeps for the kinds ("scroll-text"); nullopt for a word this program
// does not know (a newer one wrote it).
QString rundownKindKey(RundownKind kind);
std::optional<RundownKind> rundownKindFromKey(const QString& key);
// The kind in the operator's words ("滚动字幕").
QString rundownKindText(RundownKind kind);

// The JSON texts the database keeps. Reading takes the default for every field that is missing,
// so a file written before a field existed reads as it did.
QString targetToJson(const RundownTarget& target);
std::optional<RundownTarget> targetFromJson(const QString& json);
QString inputsToJson(const RundownInputs& inputs);
RundownInputs inputsFromJson(const QString& json);
QString scheduleToJson(const Schedule& schedule);
std::optional<Schedule> scheduleFromJson(const QString& json);

// An item as the history keeps it to send it again: kind, label, target and inputs, no schedule.
QString replayToJson(const RundownItem& item);
std::optional<RundownItem> replayFromJson(const QString& json);
