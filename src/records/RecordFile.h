#pragma once

#include <QString>
#include <QStringView>

#include <array>

class ProgramDirs;

// A file savefiles/<name>.TXT that remembers, one line per slot and slot 1 first, what this
// computer last stored in each numbered slot of the devices (the devices cannot be asked). A
// line is its slot prefix ("[01]:") followed by the slot's text; lines are separated by CR LF
// with no line end after the last.
struct RecordFile
{
    const char* name;
    int slotCount;
};

inline constexpr std::array<RecordFile, 4> kRecordFiles{{
    {"DXD", 30},    // large graphic short messages
    {"DXX", 30},    // small graphic short messages
    {"ZhKj16", 16}, // combined scroll shortcuts
    {"JzPic", 12},  // stored pictures: created with placeholders, nothing writes it afterwards
}};

// The five characters before a slot's text: "[01]:" for slot 1, "[30]:" for slot 30.
inline constexpr int kRecordPrefixLength = 5;

// nullptr when the name is none of the record files.
const RecordFile* findRecordFile(QStringView name);
QString recordSlotPrefix(int slot);
// The text of a slot that nothing has been stored into from this computer.
QString recordPlaceholder();

// The text up to and including the character that first takes its code page 936 byte count
// past the limit (a double-byte character counts 2); the whole text when it never does.
QString ClipToBytes(const QString& text, int limit);

// A memo holds no more than the send editor takes: 2100 characters, two bytes each at most (a line
// break is CR LF). A bigger memo was not written by the program and is not shown.
inline constexpr qint64 kTextMemoBytes = 4200;

// The whole-text memo of a send mode (savefiles/<name>.TXT): its lines joined by CR LF, no line
// end after the last; empty when the file does not exist or is no memo (see kTextMemoBytes).
QString ReadTextMemo(const ProgramDirs& dirs, const QString& name);
