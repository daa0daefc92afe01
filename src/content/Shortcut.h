#pragma once

#include "content/ShortMessage.h"
#include "link/Addressing.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

class SerialLink;

// A combined scroll shortcut: segments of built-in-font text and calls of stored short messages,
// stored in one of a device's 16 slots for the send panel to scroll by number.
inline constexpr int kShortcutSlots = 16;
inline constexpr int kMaxShortcutSegments = 1001;
inline constexpr int kMaxSegmentCharacters = 510;
// The store frame carries the body's length in two bytes.
inline constexpr int kMaxShortcutBody = 65535;

enum class SegmentRefusal { None, Empty, TooLong, BadNumber, Full };

// What the operator is told when an add is refused (error icon, title "错误").
QString segmentRefusalText(SegmentRefusal refusal);
// More than 510 characters once its line breaks are blanks: too long for one text segment.
bool segmentTooLong(const QString& fieldText);
// Clicking into a text field that holds too much: the same warning in slightly other words.
inline constexpr QStringView SegmentTooLongOnClick = u"每段字符数不能大于510个，请分段插入";
inline constexpr QStringView NothingToStore = u"还没有添加滚动信息";

// The segments as the preview shows them, one line each with its CR LF: "Chr:" and the text, or
// "Pic:" and the message number minus 1.
class ShortcutSegments
{
public:
    // The typed text with its line breaks turned into blanks.
    SegmentRefusal addText(const QString& fieldText);
    // A message number 1..30 (fractions rounded, halves to the even neighbour).
    SegmentRefusal addMessage(const QString& fieldText);
    // Drops the last segment; nothing when there is none.
    void undo();
    void clear();

    int count() const { return int(m_segments.size()); }
    bool isEmpty() const { return m_segments.isEmpty(); }
    // Every segment's line, CR LF after each.
    QString preview() const;

private:
    SegmentRefusal add(const QString& segment);

    QStringList m_segments;
};

struct ShortcutContent
{
    QByteArray body;   // FE 00 length text-bytes / FE 01 00 number, segment after segment
    QString readable;  // "大号>> [text] [图文：4] ", what the record file keeps
};

// Walks the preview's lines: "chr:" and "pic:" in any letter case start a segment, other lines
// are skipped. Text goes through the caption encoder (built-in font codes).
ShortcutContent buildShortcut(const QString& preview, MessageSize size);

// The store frame (class 0x80): 5A 5B target 80 number-1 size length-high length-low q boot; the
// queue follows as a second write, then the body.
QByteArray shortcutStoreFrame(const AddressTarget& to, int number, MessageSize size, int bodyLength, bool boot);

// "组合滚动信息编码后共70000字节，…": a body the frame cannot announce.
QString shortcutTooLongText(qsizetype bodyLength);

// Opens the port, writes the store frame, the queue (when there is one) and the body, each drained,
// and closes the port. The devices do not answer. False when the port could not be opened or a
// write failed (already shown).
bool StoreShortcut(SerialLink& link, const AddressTarget& to, int number, MessageSize size, bool boot,
                   const QByteArray& body);
