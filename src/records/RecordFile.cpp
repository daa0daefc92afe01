/*
 * Looks up record files in the fixed kRecordFiles table, builds slot prefixes and placeholder
 * text, clips text by its encoded byte count, and reads a send mode's memo as one CR LF-joined
 * string.
 */
#include "records/RecordFile.h"

#include "common/ProgramDirs.h"
#include "common/TextFile.h"

const RecordFile* findRecordFile(QStringView name)
{
    for (const RecordFile& file : kRecordFiles) {
        if (name == QLatin1StringView(file.name))
            return &file;
    }
    return nullptr;
}

QString recordSlotPrefix(int slot)
{
    // Width 2 with '0' fill pads one-digit slots: slot 7 gives "[07]:", the five characters
    // kRecordPrefixLength expects.
    return QStringLiteral("[%1]:").arg(slot, 2, 10, QLatin1Char('0'));
}

QString recordPlaceholder()
{
    return QStringLiteral("计算机无信息记录(设备端未知)");
}

QString ClipToBytes(const QString& text, int limit)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is one character, never split into its halves.
        const qsizetype width =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        // With limit 3 and "a中b": a makes count 1 and 中 makes it 3, which is not past the limit; b
        // makes it 4, so left(3) returns "a中b", including b.
        count += TextFile::encodedLength(QStringView(text).mid(i, width));
        // Skips the low half of a pair, so the loop's ++i lands on the next character.
        i += width - 1;
        if (count > limit)
            return text.left(i + 1);
    }
    return text;
}

QString ReadTextMemo(const ProgramDirs& dirs, const QString& name)
{
    const auto lines = TextFile::readLines(dirs.saveFile(name + QStringLiteral(".TXT")), kTextMemoBytes);
    // An empty optional from readLines becomes the empty string.
    return lines ? lines->join(QStringLiteral("\r\n")) : QString();
}
