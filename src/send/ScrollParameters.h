#pragma once

#include "link/Addressing.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// How the devices scroll their caption: the eight pick lists of the scroll parameter panel, in
// the order GDCS.txt keeps them, plus the two typed values and the keep flag.
enum class ScrollList { Count, Brightness, Background, BarTop, BarBottom, Speed, Offset, Video };
inline constexpr int kScrollListCount = 8;

// Entries of each list and the entry it shows when nothing was kept.
inline constexpr std::array<int, kScrollListCount> kScrollListSizes{25, 5, 17, 46, 46, 16, 64, 1};
inline constexpr std::array<int, kScrollListCount> kScrollListDefaults{24, 2, 0, 8, 22, 8, 1, 0};

// "黄色字符": the devices have no yellow brightness; yellow is the dimmest characters over the green
// covering bar.
inline constexpr int kYellowBrightness = 4;
inline constexpr int kYellowSentBrightness = 3;
inline constexpr int kYellowBackground = 13;

inline constexpr int kMaxScrollLine = 590;
inline constexpr int kMaxScrollPause = 60000;

struct ScrollParameterChoice
{
    std::array<int, kScrollListCount> lists = kScrollListDefaults; // list positions
    int line = 400;         // vertical position, scan line 0..590
    bool keep = true;       // the device keeps the settings ("保存")
    int pauseSeconds = 30;  // between cycles, 0..60000

    int at(ScrollList list) const { return lists[size_t(list)]; }
};

// Write 1: 5A 5B target 20 q, then the queue.
QByteArray scrollParametersFrame(const AddressTarget& to);
// Write 2: the 13-byte parameter block, with the yellow rule applied.
QByteArray scrollParametersBlock(const ScrollParameterChoice& choice);
// The background list position the block carries: 13 for yellow characters, else as chosen.
int sentBackground(const ScrollParameterChoice& choice);

// GDCS.txt: the eight list positions and the line as twenty upper-case hex digits, two a value,
// the line as its high and low byte after the first list. The pause and the keep flag are not kept.
QString gdcsText(const ScrollParameterChoice& choice);

struct KeptScrollParameters
{
    std::array<int, kScrollListCount> lists{};
    int line = 0;
};
// What GDCS.txt holds, or nothing when it is not exactly twenty hex digits (blanks and line ends
// aside), a position lies outside its list, or the line is beyond 590: such a file cannot have
// come from the panel and is not applied.
std::optional<KeptScrollParameters> parseGdcs(const QString& text);
