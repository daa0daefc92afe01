#pragma once

#include "common/ProgramDirs.h"
#include "records/RecordFile.h"

#include <QString>
#include <QStringList>

#include <array>

// The slot lists of the four record files as the send panel shows them: per file the full slot
// lines (prefix included, one entry per slot, an empty line for a slot the file lacks) and the
// display text (the lines shortened, joined by CR LF). Both stay empty until the file's list is
// loaded or one of its slots updated.
//
// Showing the display text is the caller's part: after LoadRecordList or UpdateRecordSlot the
// send panel puts displayText(name) into its editor when its current send mode lists that file.
//
// Files that do not look as written are read as they are and never lose a line: lines after the
// last slot are kept in the file (not listed), a short file lists its missing slots as empty
// lines, and bytes that are not code page 936 show as U+FFFD. A rewrite changes the one slot's
// line; every other line is written back byte for byte.
class RecordLists
{
public:
    explicit RecordLists(const ProgramDirs& dirs) : m_dirs(dirs) {}

    // Reads the file into its slot list, or creates it with a placeholder in every slot when it
    // is missing, and returns the new display text: each line whole when it takes at most 64
    // bytes, else clipped with " …" after it. An unknown name gives the empty text; a file that
    // exists but cannot be read lists empty slots and is left alone. `error` tells why the file
    // could not be read or created; the lists are refreshed all the same.
    QString LoadRecordList(const QString& name, QString* error = nullptr);

    // Replaces slot `slot` (from 1) with its prefix and `text`, rewrites the file whole and
    // refreshes the lists; the display text then holds each line's first 35 characters. A
    // missing file is built with placeholders in the other slots; a file that ends before the
    // slot gets placeholder lines for the slots in between, so the record is never dropped. Line
    // ends in `text` become spaces: a slot is one line. False, with `error`, for an unknown name,
    // a slot out of range, a file that exists but cannot be read (it is not overwritten and the
    // lists stay as they were) or a failed write (the lists show the new line all the same).
    bool UpdateRecordSlot(const QString& name, int slot, const QString& text, QString* error = nullptr);

    QStringList slotLines(const QString& name) const;
    QString displayText(const QString& name) const;
    // The text of slot `row` (from 1): its line from the sixth character on; empty when the row
    // is out of range or the slot has no line.
    QString slotText(const QString& name, int row) const;

private:
    struct List
    {
        QStringList lines;
        QString display;
    };
    const List* list(const QString& name) const;
    void keep(const RecordFile& file, const QStringList& fileLines, bool clipToBytes);

    ProgramDirs m_dirs;
    std::array<List, kRecordFiles.size()> m_lists;
};
