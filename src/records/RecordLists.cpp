/*
 * Keeps, per record file, its slot lines and a shortened display text. LoadRecordList reads the
 * file, or creates it full of placeholders, and clips display lines by bytes. UpdateRecordSlot
 * rewrites one slot's line, carries every other line over as raw bytes, and clips display lines by
 * characters. Both end in keep(), which cuts or pads the lines to the slot count and rebuilds the
 * display. The accessors only read what keep() stored, so they return empty until one of the two
 * has run for that name.
 */
#include "records/RecordLists.h"

#include "common/TextFile.h"

#include <QFileInfo>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
// Widest display line of a freshly loaded list, in code page 936 bytes, and the mark after a
// clipped one.
constexpr int kDisplayBytes = 64;
const QString kClipMark = QStringLiteral(" …");
// Characters of each line in the display text right after an update.
constexpr int kUpdatedDisplayChars = 35;

QString placeholderLine(int slot)
{
    return recordSlotPrefix(slot) + recordPlaceholder();
}

QStringList placeholderLines(int count)
{
    QStringList lines;
    for (int slot = 1; slot <= count; ++slot)
        lines.append(placeholderLine(slot));
    return lines;
}

// The first `count` characters, a character outside the basic plane counting once.
QString leftCharacters(const QString& line, int count)
{
    qsizetype end = 0;
    // Each step advances two code units over a surrogate pair and one otherwise; it stops at the
    // line's end, so a short line comes back whole.
    for (int taken = 0; taken < count && end < line.size(); ++taken)
        end += line[end].isHighSurrogate() && end + 1 < line.size() && line[end + 1].isLowSurrogate() ? 2 : 1;
    return line.left(end);
}

QString filePath(const ProgramDirs& dirs, const RecordFile& file)
{
    return dirs.saveFile(QLatin1StringView(file.name) + QStringLiteral(".TXT"));
}

} // namespace

const RecordLists::List* RecordLists::list(const QString& name) const
{
    const RecordFile* file = findRecordFile(name);
    // The index into m_lists is the entry's position in kRecordFiles, found by pointer
    // subtraction; m_lists has one List per entry.
    return file ? &m_lists[size_t(file - kRecordFiles.data())] : nullptr;
}

void RecordLists::keep(const RecordFile& file, const QStringList& fileLines, bool clipToBytes)
{
    // `file` must be an element of kRecordFiles itself, not a copy, or the pointer difference is
    // no index.
    List& list = m_lists[size_t(&file - kRecordFiles.data())];
    // Lines past the slot count stay out of the list; a short file is padded with empty strings,
    // so 28 lines in a 30-slot file give two empty slots.
    list.lines = fileLines.mid(0, file.slotCount);
    while (list.lines.size() < file.slotCount)
        list.lines.append(QString());
    QStringList shown;
    for (const QString& line : list.lines) {
        // Update passes false and cuts by characters; load passes true, so a 70-byte line is cut
        // after the character that passes 64 bytes and gets " …".
        if (!clipToBytes)
            shown.append(leftCharacters(line, kUpdatedDisplayChars));
        else if (TextFile::encodedLength(line) <= kDisplayBytes)
            shown.append(line);
        else
            shown.append(ClipToBytes(line, kDisplayBytes) + kClipMark);
    }
    list.display = shown.join(kLineEnd);
}

QString RecordLists::LoadRecordList(const QString& name, QString* error)
{
    const RecordFile* file = findRecordFile(name);
    if (!file) {
        if (error)
            *error = QStringLiteral("%1 不是记录文件").arg(name);
        return QString();
    }
    const QString path = filePath(m_dirs, *file);
    QStringList lines;
    // When the file exists but cannot be read, lines stays empty and keep() lists every slot
    // empty; the file is not rewritten.
    if (QFileInfo::exists(path)) {
        std::optional<QStringList> read = TextFile::readLines(path);
        if (read)
            lines = *read;
        else if (error)
            *error = QStringLiteral("无法读取 %1").arg(path);
    } else {
        lines = placeholderLines(file->slotCount);
        // A failed write only fills `error`; the placeholder lines are still kept and shown.
        TextFile::write(path, lines.join(kLineEnd), error);
    }
    keep(*file, lines, true);
    return displayText(name);
}

bool RecordLists::UpdateRecordSlot(const QString& name, int slot, const QString& text, QString* error)
{
    const RecordFile* file = findRecordFile(name);
    if (!file || slot < 1 || slot > file->slotCount) {
        if (error)
            *error = file ? QStringLiteral("%1 没有第 %2 号").arg(name).arg(slot)
                          : QStringLiteral("%1 不是记录文件").arg(name);
        return false;
    }
    const QString path = filePath(m_dirs, *file);
    // The other slots' lines go back as the file holds them, byte for byte.
    QList<QByteArray> bytes;
    if (QFileInfo::exists(path)) {
        // Read as bytes rather than decoded text, so lines that do not decode cleanly go back
        // unchanged.
        std::optional<QList<QByteArray>> read = TextFile::readByteLines(path);
        if (!read) {
            if (error)
                *error = QStringLiteral("无法读取 %1").arg(path);
            return false;
        }
        bytes = *read;
    } else {
        for (const QString& line : placeholderLines(file->slotCount))
            bytes.append(TextFile::encode(line));
    }
    // For slot 5 in a 3-line file this appends placeholders for slots 4 and 5; slot 5's is
    // replaced below, slot 4 keeps its placeholder.
    while (bytes.size() < slot)
        bytes.append(TextFile::encode(placeholderLine(int(bytes.size()) + 1)));
    QString oneLine = text;
    // CR LF becomes one space first, so a Windows line break does not turn into two; lone CR and
    // LF then each become a space.
    oneLine.replace(kLineEnd, QStringLiteral(" "));
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    bytes[slot - 1] = TextFile::encode(recordSlotPrefix(slot) + oneLine);
    QStringList lines;
    // The list is decoded from the very bytes about to be written, so what is listed matches the
    // file.
    for (const QByteArray& line : std::as_const(bytes))
        lines.append(TextFile::decode(line));
    keep(*file, lines, false);
    // keep() has already run, so a failed write still leaves the lists with the new line.
    return TextFile::writeBytes(path, bytes.join("\r\n"), error);
}

QStringList RecordLists::slotLines(const QString& name) const
{
    const List* found = list(name);
    return found ? found->lines : QStringList();
}

QString RecordLists::displayText(const QString& name) const
{
    const List* found = list(name);
    return found ? found->display : QString();
}

QString RecordLists::slotText(const QString& name, int row) const
{
    const List* found = list(name);
    if (!found || row < 1 || row > found->lines.size())
        return QString();
    // Drops the five-character prefix; a shorter line, such as a padded empty slot, gives the
    // empty string.
    return found->lines[row - 1].mid(kRecordPrefixLength);
}
