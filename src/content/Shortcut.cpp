/*
 * Collects shortcut segments as preview lines, each "Chr:" with text or "Pic:" with a message
 * number minus 1, and each ending in CR LF. It then turns the joined preview into a binary body
 * and a readable summary. StoreShortcut sends the store frame, the optional queue and that body,
 * in that order. ShortcutSegments holds the only state, the segment list: the add methods append
 * to it, and undo and clear shrink it.
 */
#include "content/Shortcut.h"

#include "common/TextFile.h"
#include "link/CaptionEncoding.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Counts characters rather than UTF-16 units. A surrogate pair counts once, because only its high
// half adds 1, so "a" plus one character outside the basic plane (three units) counts 2.
qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (QChar c : text)
        count += c.isLowSurrogate() ? 0 : 1;
    return count;
}

// A segment is one preview line: each typed line break becomes one blank, whatever its form.
QString oneLine(const QString& fieldText)
{
    QString text = fieldText;
    // CR LF is replaced first so it becomes one blank; replacing CR and LF separately would make
    // two. For example, "a\r\nb\nc" ends as "a b c".
    text.replace(kLineEnd, QStringLiteral(" "));
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

QString segmentRefusalText(SegmentRefusal refusal)
{
    switch (refusal) {
    case SegmentRefusal::None: return QString();
    case SegmentRefusal::Empty: return QStringLiteral("没有要添加的字符，请输入");
    case SegmentRefusal::TooLong: return QStringLiteral("每段字符数不能大于510个，请安排分段插入");
    case SegmentRefusal::BadNumber: return QStringLiteral("添加的图文短信编号必须为1-30的十进制数");
    case SegmentRefusal::Full:
        return QStringLiteral("组合滚动信息最多只能有%1段，不能再添加；请先撤销不需要的段").arg(kMaxShortcutSegments);
    }
    return QString();
}

SegmentRefusal ShortcutSegments::add(const QString& segment)
{
    // With 1001 segments held, the next add is refused and the list is left unchanged.
    if (m_segments.size() >= kMaxShortcutSegments)
        return SegmentRefusal::Full;
    m_segments.append(segment);
    return SegmentRefusal::None;
}

SegmentRefusal ShortcutSegments::addText(const QString& fieldText)
{
    const QString text = oneLine(fieldText);
    // Emptiness is tested after conversion, so a field holding only a line break becomes one blank
    // and is accepted.
    if (text.isEmpty())
        return SegmentRefusal::Empty;
    // Each former line break counts as one blank here: 510 characters pass and 511 are refused.
    if (characterCount(text) > kMaxSegmentCharacters)
        return SegmentRefusal::TooLong;
    return add(QStringLiteral("Chr:") + text + kLineEnd);
}

bool segmentTooLong(const QString& fieldText)
{
    return characterCount(oneLine(fieldText)) > kMaxSegmentCharacters;
}

SegmentRefusal ShortcutSegments::addMessage(const QString& fieldText)
{
    const std::optional<qint64> number = TextFile::parseRounded(fieldText);
    if (!number || *number < 1 || *number > kMessageSlots)
        return SegmentRefusal::BadNumber;
    // The line keeps the typed number minus 1, so field "4" gives "Pic:3" followed by CR LF.
    return add(QStringLiteral("Pic:") + QString::number(*number - 1) + kLineEnd);
}

void ShortcutSegments::undo()
{
    if (!m_segments.isEmpty())
        m_segments.removeLast();
}

void ShortcutSegments::clear()
{
    m_segments.clear();
}

QString ShortcutSegments::preview() const
{
    return m_segments.join(QString());
}

ShortcutContent buildShortcut(const QString& preview, MessageSize size)
{
    ShortcutContent content;
    content.readable = size == MessageSize::Large ? QStringLiteral("大号>> ") : QStringLiteral("小号>> ");
    // Splitting the CR LF-terminated preview leaves an empty last element, which the loop bound
    // skips. An empty preview gives an empty body and only the size prefix in readable.
    const QStringList lines = preview.split(kLineEnd);
    // The last line is the empty one after the final line end.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString& line = lines[i];
        // Lower-casing the first four characters lets "CHR:" or "Pic:" match. Any other line adds
        // nothing.
        const QString kind = line.left(4).toLower();
        const QString rest = line.mid(4);
        if (kind == QLatin1String("chr:")) {
            const QByteArray text = fromHexText(EncodeCaptionText(rest));
            content.readable += QLatin1Char('[') + rest + QStringLiteral("] ");
            content.body.append(char(0xFE));
            content.body.append(char(0x00));
            // The byte count is written high byte first: 300 bytes give 01 2C.
            content.body.append(char(quint8(text.size() >> 8)));
            content.body.append(char(quint8(text.size())));
            content.body.append(text);
        } else if (kind == QLatin1String("pic:")) {
            // This is the number as stored in the line, already 1 below the typed one, and it is
            // both written and shown that way. Text that is not a number gives 0.
            const int number = rest.trimmed().toInt();
            content.readable += QStringLiteral("[图文：") + QString::number(number) + QStringLiteral("] ");
            content.body.append(char(0xFE));
            content.body.append(char(0x01));
            content.body.append(char(0x00));
            content.body.append(char(quint8(number)));
        }
    }
    return content;
}

QByteArray shortcutStoreFrame(const AddressTarget& to, int number, MessageSize size, int bodyLength, bool boot)
{
    // The slot goes out as number - 1 (slot 16 as 15), and the body length as two bytes, high byte
    // first.
    return CommandFrame::build(to.target, CommandClass::StoreShortcut,
                               {quint8(number - 1), quint8(size), quint8(bodyLength >> 8), quint8(bodyLength),
                                to.queueCount, quint8(boot ? 1 : 0)});
}

QString shortcutTooLongText(qsizetype bodyLength)
{
    return QStringLiteral("组合滚动信息编码后共%1字节，超过了设备能接收的%2字节，请撤销一些段或减少字符")
        .arg(bodyLength)
        .arg(kMaxShortcutBody);
}

bool StoreShortcut(SerialLink& link, const AddressTarget& to, int number, MessageSize size, bool boot,
                   const QByteArray& body)
{
    if (!link.OpenPort())
        return false;
    bool ok = link.WriteBytes(shortcutStoreFrame(to, number, size, int(body.size()), boot)) && link.DrainOutput();
    if (ok && to.queueCount > 0)
        ok = link.WriteBytes(to.queue) && link.DrainOutput();
    // Once a write or drain fails, the short-circuit skips the later writes, but the port is still
    // closed. A failed open returns before any write and does not close.
    ok = ok && link.WriteBytes(body) && link.DrainOutput();
    link.ClosePort();
    return ok;
}
