/*
 * Reassembles frames sent to a simulated caption device from a byte stream and turns each into a
 * described, checked Frame for the log. Bytes go in through push() with the time they arrived, and
 * next() hands back one Event at a time: queued drop notices first, then an awaited static
 * download block, then the next frame found after a 5A 5B start, with any skipped bytes reported
 * as garbage before it. measure() decides, per class byte, how many head, queue and tail bytes a
 * frame has, or that more bytes are needed, or that the start was false. A static download comes
 * in two steps: the parameter frame is parsed normally, and expectStaticData() must be called when
 * the device acknowledges it so that the following dot block is taken whole rather than scanned
 * for a start.
 */
#include "sim/FrameParser.h"

#include "link/BaudCode.h"

#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <utility>
#include <vector>

namespace sim {

namespace {

// Reads byte i as 0..255; QByteArray::at yields a signed char, so without the cast bytes from 0x80
// up would come out negative.
int u(const QByteArray& b, int i)
{
    return quint8(b.at(i));
}

QString hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// XOR of bytes [from, to); an empty range gives 0.
quint8 xorOf(const QByteArray& b, int from, int to)
{
    quint8 x = 0;
    for (int i = from; i < to; ++i)
        x ^= quint8(b.at(i));
    return x;
}

// More means the buffer ends inside the frame, Invalid that the bytes at a start cannot be this
// frame, and Complete that head, queue and tail are all present.
enum class Status
{
    More,
    Invalid,
    Complete,
};

// The sizes of a complete frame's three parts; they are consumed in this order, so their sum is
// the frame's whole length.
struct Measure
{
    Status status = Status::More;
    int head = 0;
    int queue = 0;
    int tail = 0;
    FramePart part = FramePart::Command;
    QString why;
};

Measure more()
{
    return {};
}

Measure invalid(QString why)
{
    Measure m;
    m.status = Status::Invalid;
    m.why = std::move(why);
    return m;
}

constexpr int kNeedMore = -1;

// The frame is head bytes with the queue count at queueAt (or none), then the queue, then a tail
// whose size tailSize reads from the bytes that have arrived (kNeedMore while it cannot yet).
template <typename TailSize>
Measure layout(const QByteArray& b, int head, int queueAt, TailSize tailSize,
               FramePart part = FramePart::Command)
{
    // Example for class 0x13 (head 7, queue count at byte 6): with byte 6 = 2 the frame is 7 + 2 +
    // 0 = 9 bytes, and until 9 bytes are buffered it stays More.
    if (b.size() < head)
        return more();
    const int queue = queueAt >= 0 ? u(b, queueAt) : 0;
    // The tail size may depend on bytes after the queue, so the lambda is told where the queue
    // ends.
    const int tail = tailSize(b, head + queue);
    if (tail == kNeedMore || b.size() < head + queue + tail)
        return more();
    Measure m;
    m.status = Status::Complete;
    m.head = head;
    m.queue = queue;
    m.tail = tail;
    m.part = part;
    return m;
}

Measure fixedLayout(const QByteArray& b, int head, int queueAt = -1)
{
    return layout(b, head, queueAt, [](const QByteArray&, int) { return 0; });
}

// Sub-codes that never vary. A frame with another byte there is not a frame of that class, which
// lets the parser resynchronise instead of swallowing what follows.
const std::vector<std::pair<int, int>>& fixedBytes(int command)
{
    // Each pair is (offset, required value). An empty list means the class has no fixed sub-code.
    static const std::vector<std::pair<int, int>> none;
    static const std::vector<std::pair<int, int>> version{{4, 0x01}, {5, 0x02}};
    static const std::vector<std::pair<int, int>> addressWrite{{4, 0x00}};
    static const std::vector<std::pair<int, int>> addressQuery{{4, 0x00}, {5, 0x00}};
    static const std::vector<std::pair<int, int>> displaySwitch{{4, 0x00}};
    static const std::vector<std::pair<int, int>> baud{{4, 0x77}};
    static const std::vector<std::pair<int, int>> shortMessage{{4, 0x01}};
    static const std::vector<std::pair<int, int>> storedMessage{{6, 0x00}};
    static const std::vector<std::pair<int, int>> report{{4, 0xFE}};
    static const std::vector<std::pair<int, int>> position{{9, 0x02}};
    switch (command) {
    case 0x10: return version;
    case 0x11: return addressWrite;
    case 0x12: return addressQuery;
    case 0x13: return displaySwitch;
    case 0x17: return baud;
    case 0x81: return shortMessage;
    case 0x83:
    case 0x85: return storedMessage;
    case 0x84: return report;
    case 0xA8: return position;
    default: return none;
    }
}

// Class 0x88 comes in two layouts that share the class byte:
//   send panel  (picture show):    ... 11: 0x01, 12: q, 13: 0x00, queue, then H*W/8 dot bytes
//   static panel (static download): ... 12: 0x02, 13: q, 14: 0x00, queue, check byte; the dot
//                                   block (H*W/8 + 1) follows after the device's acknowledge.
// Bytes 11 and 12 tell them apart, except when both marks are present (a static frame with
// attribute 0x01, or a picture show with a queue of two). Then byte 13 (q of a static frame, 0 in
// a picture show), byte 14 (0 in a static frame) and finally the static frame's check byte decide.
Measure measurePicture(const QByteArray& b)
{
    // Bytes 11 and 12 hold the layout marks, so nothing can be decided before 13 bytes are
    // present.
    if (b.size() < 13)
        return more();
    // Byte 4 is the width in units of 8 dots and bytes 5 and 6 the height. For example, 4 and
    // 0x0010 give 4 x 16 = 64 dot bytes after a picture show's queue.
    const int dotBytes = u(b, 4) * (u(b, 5) * 256 + u(b, 6));
    auto show = [&]() {
        if (u(b, 13) != 0x00)
            return invalid(QStringLiteral("picture frame byte 13 is %1, expected 00").arg(hex2(u(b, 13))));
        return layout(b, 14, 12, [dotBytes](const QByteArray&, int) { return dotBytes; });
    };
    auto download = [&]() {
        // Byte 14 is checked only once it has arrived, so a download can be rejected as soon as it
        // shows up rather than after the whole frame.
        if (b.size() >= 15 && u(b, 14) != 0x00)
            return invalid(QStringLiteral("static frame byte 14 is %1, expected 00").arg(hex2(u(b, 14))));
        return layout(b, 15, 13, [](const QByteArray&, int) { return 1; }, FramePart::StaticParameters);
    };
    const bool showMark = u(b, 11) == 0x01;
    const bool downloadMark = u(b, 12) == 0x02;
    // This is rejected before waiting for byte 13, so a false start is dropped as early as
    // possible.
    if (!showMark && !downloadMark)
        return invalid(QStringLiteral("picture frame with neither layout mark"));
    if (b.size() < 14)
        return more();
    if (showMark && !downloadMark)
        return show();
    if (downloadMark && !showMark)
        return download();
    // A picture show always has 0 at byte 13. A nonzero byte there can only be a static frame's
    // queue count.
    if (u(b, 13) != 0x00)
        return download();
    if (b.size() < 15)
        return more();
    if (u(b, 14) != 0x00)
        return show();
    if (b.size() < 16)
        return more();
    // Here byte 13 is 0, so a static frame would have an empty queue and its check byte would sit
    // at 15, covering bytes 4..14. If that check does not match, the frame is read as a picture
    // show with a queue of two.
    return u(b, 15) == xorOf(b, 4, 15) ? download() : show();
}

Measure measure(const QByteArray& b)
{
    // Two start bytes, the target address and the class byte must be present before the class can
    // be known.
    if (b.size() < 4)
        return more();
    const int command = u(b, 3);
    for (const auto& [offset, value] : fixedBytes(command)) {
        // Only bytes that have already arrived are compared, so a wrong sub-code invalidates the
        // start as soon as it arrives.
        if (b.size() > offset && u(b, offset) != value)
            return invalid(QStringLiteral("class %1 byte %2 is %3, expected %4")
                               .arg(hex2(command))
                               .arg(offset)
                               .arg(hex2(u(b, offset)), hex2(value)));
    }
    switch (command) {
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x17:
    case 0xA9:
    case 0xAA:
    case 0xAB: return fixedLayout(b, 6);
    case 0x84: return fixedLayout(b, 5);
    case 0xA8: return fixedLayout(b, 11);
    case 0x13: return fixedLayout(b, 7, 6);
    case 0x15:
    case 0x19: return fixedLayout(b, 6, 5);
    case 0x24: return fixedLayout(b, 8, 4);
    case 0x83:
    case 0x85: return fixedLayout(b, 8, 7);
    case 0x87: return fixedLayout(b, 7, 5);
    case 0x89: return fixedLayout(b, 9, 6);
    // The 13-byte parameter block follows the head and queue, matching ScrollParameters.
    case 0x20: return layout(b, 5, 4, [](const QByteArray&, int) { return 13; });
    case 0x22:
        // Font byte and a big-endian text length, then the text.
        return layout(b, 6, 4, [](const QByteArray& f, int start) {
            return f.size() < start + 3 ? kNeedMore : 3 + u(f, start + 1) * 256 + u(f, start + 2);
        });
    // The text length is byte 11 of the head itself, so it is known as soon as the head is.
    case 0x23: return layout(b, 12, 4, [](const QByteArray& f, int) { return u(f, 11); });
    // Bytes 6 and 7 hold the body length, big-endian. The queue count is byte 8.
    case 0x80: return layout(b, 10, 8, [](const QByteArray& f, int) { return u(f, 6) * 256 + u(f, 7); });
    case 0x81: {
        if (b.size() < 11)
            return more();
        // The cell count appears twice, at bytes 5 and 10. A mismatch marks a false start rather
        // than a frame to accept.
        if (u(b, 10) != u(b, 5))
            return invalid(QStringLiteral("short message cell counts %1 and %2 differ").arg(u(b, 5)).arg(u(b, 10)));
        if (u(b, 6) > 1)
            return invalid(QStringLiteral("short message size %1 unknown").arg(u(b, 6)));
        const int cells = u(b, 5);
        const int cell = u(b, 6) == 0 ? 48 : 32;
        // The data holds the dots, then a 5-byte trailer head, then two mark bytes per cell. For 2
        // large cells: 2 x 48 x 48 / 8 = 576 dot bytes, plus 5 + 4 = 585.
        const int data = cells * cell * cell / 8 + 5 + 2 * cells;
        return layout(b, 11, 9, [data](const QByteArray&, int) { return data; });
    }
    case 0x88: return measurePicture(b);
    // A font library block has no queue and always carries 4096 bytes after a 5-byte head.
    case 0x91: return layout(b, 5, -1, [](const QByteArray&, int) { return 4096; });
    default: return invalid(QStringLiteral("unknown class %1").arg(hex2(command)));
    }
}

QString onOff(int value)
{
    return value == 0 ? QStringLiteral("off") : value == 1 ? QStringLiteral("on") : QStringLiteral("value %1").arg(value);
}

QString fontName(int value)
{
    return value == 0 ? QStringLiteral("large") : value == 1 ? QStringLiteral("small") : QStringLiteral("size %1").arg(value);
}

QString checkText(bool ok)
{
    return ok ? QStringLiteral("check ok") : QStringLiteral("check wrong");
}

// Device text is code page 936; 0xFF is the static text's line break.
QString textPreview(const QByteArray& codes)
{
    // Longer previews are cut so that a log line stays readable.
    constexpr int kMaxChars = 24;
    QStringDecoder decoder("GBK");
    // When no GBK codec is available, the bytes are shown in hex rather than decoded as something
    // else.
    if (!decoder.isValid())
        return hexDump(codes);
    QString text;
    const QList<QByteArray> lines = codes.split(char(0xFF));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += QStringLiteral("⏎");
        text += decoder.decode(lines[i]);
    }
    if (text.size() > kMaxChars)
        text = text.left(kMaxChars) + QStringLiteral("…");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool shortMessageTrailerOk(const Frame& f)
{
    // The trailer starts right after the dots, at the same offset measure() used. Its length, 5 +
    // 2 x cells, is covered by the measured tail, so every index read here lies inside it.
    const int cells = f.at(5);
    const int cell = f.at(6) == 0 ? 48 : 32;
    const int at = cells * cell * cell / 8;
    const QByteArray& t = f.tail;
    if (u(t, at) != 0x01 || u(t, at + 1) != cells || u(t, at + 2) != cells || u(t, at + 3) != 0xA1 ||
        u(t, at + 4) != 0xF2)
        return false;
    // The first cell's mark sets the kind for all cells: EE for typed text, F5 for a picture. With
    // zero cells there is no mark to read, so EE is assumed and the trailer needs only its five
    // fixed bytes.
    const int mark = cells > 0 ? u(t, at + 6) : 0xEE;
    if (mark != 0xEE && mark != 0xF5)
        return false;
    for (int i = 0; i < cells; ++i) {
        if (u(t, at + 5 + 2 * i) != 0xA1 || u(t, at + 6 + 2 * i) != mark)
            return false;
    }
    return true;
}

void checkFrame(Frame& f)
{
    switch (f.command) {
    case 0xA9:
    case 0xAA:
    // These classes carry their one parameter twice, so the second copy at byte 5 serves as the
    // check.
    case 0xAB: f.checkOk = f.at(5) == f.at(4); break;
    // The check byte at 10 is the XOR of bytes 4..9.
    case 0xA8: f.checkOk = f.at(10) == xorOf(f.head, 4, 10); break;
    case 0x81: f.checkOk = shortMessageTrailerOk(f); break;
    case 0x88:
        // The check byte is the XOR of head bytes 4..14 and every queue address.
        if (f.part == FramePart::StaticParameters)
            f.checkOk = u(f.tail, 0) == (xorOf(f.head, 4, 15) ^ xorOf(f.queue, 0, f.queue.size()));
        else if (f.part == FramePart::StaticData)
            f.checkOk = u(f.tail, f.tail.size() - 1) == xorOf(f.tail, 0, f.tail.size() - 1);
        break;
    default: break;
    }
}

QString describe(const Frame& f)
{
    const QByteArray& t = f.tail;
    switch (f.command) {
    case 0x10: return QStringLiteral("version query");
    case 0x11: return QStringLiteral("address write: new address %1").arg(f.at(5));
    case 0x12: return QStringLiteral("address query");
    case 0x13: return QStringLiteral("display switch code %1").arg(f.at(5));
    case 0x15:
        // Only codes 5 and 6 have a known meaning. Any other code is still logged, with its
        // number.
        return f.at(4) == 5   ? QStringLiteral("restart")
               : f.at(4) == 6 ? QStringLiteral("erase start-up display")
                              : QStringLiteral("device control code %1").arg(f.at(4));
    case 0x17:
        // The code is range-checked with isBaudCode before it indexes kBaudRates.
        return isBaudCode(f.at(5)) ? QStringLiteral("set baud rate code %1 (%2 baud)").arg(f.at(5)).arg(kBaudRates[f.at(5)])
                                   : QStringLiteral("set baud rate code %1 (unknown code)").arg(f.at(5));
    case 0x19: return QStringLiteral("caption %1").arg(onOff(f.at(4)));
    case 0x20:
        return QStringLiteral("scroll parameters: count code %1, line %2, brightness %3, background %4, bar %5/%6, "
                              "speed %7, offset %8, video %9, keep %10, pause %11 s")
            .arg(u(t, 0))
            .arg(u(t, 1) * 256 + u(t, 2))
            .arg(u(t, 3))
            .arg(u(t, 4))
            .arg(u(t, 5))
            .arg(u(t, 6))
            .arg(u(t, 7))
            .arg(u(t, 8))
            .arg(u(t, 9))
            .arg(u(t, 10))
            .arg(u(t, 11) * 256 + u(t, 12));
    case 0x22:
        // Mode 0 replaces the text and 1 appends to it. In the font byte, the low five bits give
        // the size and 0x20 marks start-up text. Any other mode, or any font bit outside 0x01 and
        // 0x20, is marked as ignored.
        return QStringLiteral("scroll text %1, %2 font%3, %4 bytes %5%6")
            .arg(f.at(5) == 0 ? QStringLiteral("refresh") : f.at(5) == 1 ? QStringLiteral("append") : QStringLiteral("mode %1").arg(f.at(5)))
            .arg(fontName(u(t, 0) & 0x1F))
            .arg(u(t, 0) & 0x20 ? QStringLiteral(", start-up") : QString())
            .arg(t.size() - 3)
            .arg(textPreview(t.mid(3)))
            .arg(f.at(5) > 1 || (u(t, 0) & ~0x21) != 0 ? QStringLiteral(", ignored") : QString());
    case 0x23:
        return QStringLiteral("static text, %1 font, spacing %2, offset %3, line %4, attribute 0x%5, %6 bytes %7")
            .arg(fontName(f.at(5)))
            .arg(f.at(6))
            .arg(f.at(7))
            .arg(f.word(8))
            .arg(hex2(f.at(10)))
            .arg(t.size())
            .arg(textPreview(t));
    case 0x24:
        return QStringLiteral("auto close after %1 s, %2")
            .arg(f.word(5))
            .arg(f.at(7) == 1   ? QStringLiteral("scroll layer")
                 : f.at(7) == 0 ? QStringLiteral("static layer")
                                : QStringLiteral("unknown layer flag %1, ignored").arg(hex2(f.at(7))));
    case 0x80: {
        // A body that parseShortcutBody rejects is still logged, as "body wrong", instead of
        // dropping the frame.
        const auto segments = parseShortcutBody(t);
        return QStringLiteral("store shortcut number %1, %2, %3 body bytes, %4%5")
            .arg(f.at(4))
            .arg(fontName(f.at(5)))
            .arg(t.size())
            .arg(!segments                ? QStringLiteral("body wrong")
                 : segments->size() == 1 ? QStringLiteral("1 segment")
                                         : QStringLiteral("%1 segments").arg(segments->size()))
            .arg(f.at(9) ? QStringLiteral(", start-up") : QString());
    }
    case 0x81:
        return QStringLiteral("store graphic short message slot %1, %2, %3 cells, %4 data bytes%5, %6")
            .arg(f.at(7))
            .arg(fontName(f.at(6)))
            .arg(f.at(5))
            .arg(t.size())
            .arg(f.at(8) ? QStringLiteral(", show now") : QString())
            .arg(f.checkOk ? QStringLiteral("trailer ok") : QStringLiteral("trailer wrong"));
    case 0x83: return QStringLiteral("show stored message %1, %2 (replace)").arg(f.at(5)).arg(fontName(f.at(4)));
    case 0x84: return QStringLiteral("caption information request");
    case 0x85: return QStringLiteral("show stored message %1, %2 (append)").arg(f.at(5)).arg(fontName(f.at(4)));
    case 0x87:
        return f.at(6) == 0   ? QStringLiteral("scroll shortcut number %1 now").arg(f.at(4))
               : f.at(6) == 1 ? QStringLiteral("set shortcut number %1 as start-up scroll").arg(f.at(4))
                              : QStringLiteral("shortcut number %1, unknown action %2, ignored").arg(f.at(4)).arg(hex2(f.at(6)));
    case 0x88:
        // A picture show carries its dots in the tail. A static download's dots come later, as a
        // separate StaticData part.
        if (f.part == FramePart::Command)
            return QStringLiteral("picture %1x%2 dots at offset %3, line %4, attribute 0x%5, %6 dot bytes")
                .arg(f.at(4) * 8)
                .arg(f.word(5))
                .arg(f.at(7))
                .arg(f.word(8))
                .arg(hex2(f.at(10)))
                .arg(t.size());
        if (f.part == FramePart::StaticParameters)
            return QStringLiteral("static download %1x%2 dots at %3,%4, attribute 0x%5, %6")
                .arg(f.at(4) * 8)
                .arg(f.word(5))
                .arg(f.word(7))
                .arg(f.word(9))
                .arg(hex2(f.at(11)))
                .arg(checkText(f.checkOk));
        return QStringLiteral("static download data, %1 dot bytes, %2").arg(t.size() - 1).arg(checkText(f.checkOk));
    case 0x89:
        return f.at(4) == 0   ? QStringLiteral("show stored picture number %1, auto close %2 s").arg(f.at(5)).arg(f.word(7))
               : f.at(4) == 1 ? QStringLiteral("set stored picture number %1 as start-up, %2 s").arg(f.at(5)).arg(f.word(7))
                              : QStringLiteral("stored picture number %1, unknown action %2, ignored").arg(f.at(5)).arg(hex2(f.at(4)));
    case 0x91: return QStringLiteral("font library block %1").arg(f.at(4));
    case 0xA8:
        return QStringLiteral("store static position %1,%2, attribute 0x%3, %4")
            .arg(f.word(4))
            .arg(f.word(6))
            .arg(hex2(f.at(8)))
            .arg(checkText(f.checkOk));
    case 0xA9:
    case 0xAA: {
        const bool horizontal = f.command == 0xA9;
        const QString way = f.at(4) == 0   ? (horizontal ? QStringLiteral("left") : QStringLiteral("up"))
                            : f.at(4) == 1 ? (horizontal ? QStringLiteral("right") : QStringLiteral("down"))
                                           : QStringLiteral("direction %1").arg(f.at(4));
        return QStringLiteral("nudge %1%2").arg(way, f.checkOk ? QString() : QStringLiteral(", check wrong"));
    }
    case 0xAB:
        return QStringLiteral("caption switch %1%2").arg(onOff(f.at(4)), f.checkOk ? QString() : QStringLiteral(", check wrong"));
    default: return QStringLiteral("class %1").arg(hex2(f.command));
    }
}

// The check must run before describe(), because several descriptions report checkOk.
Frame makeFrame(const QByteArray& b, const Measure& m)
{
    Frame f;
    f.target = quint8(b.at(2));
    f.command = quint8(b.at(3));
    f.part = m.part;
    f.head = b.left(m.head);
    f.queue = b.mid(m.head, m.queue);
    f.tail = b.mid(m.head + m.queue, m.tail);
    checkFrame(f);
    f.description = describe(f);
    return f;
}

} // namespace

std::optional<std::vector<ShortcutSegment>> parseShortcutBody(const QByteArray& body)
{
    std::vector<ShortcutSegment> segments;
    int at = 0;
    // Each segment starts with FE. FE 00 hi lo is followed by hi x 256 + lo text bytes, and FE 01
    // 00 n calls stored message n. For example, FE 00 00 02 xx yy FE 01 00 05 gives a two-byte
    // text, then message 5. Any other form or a short remainder rejects the whole body. An empty
    // body gives no segments, not a failure.
    while (at < body.size()) {
        if (body.size() - at < 4 || u(body, at) != 0xFE)
            return std::nullopt;
        ShortcutSegment segment;
        if (u(body, at + 1) == 0x00) {
            const int length = u(body, at + 2) * 256 + u(body, at + 3);
            if (body.size() - at - 4 < length)
                return std::nullopt;
            segment.text = body.mid(at + 4, length);
            at += 4 + length;
        } else if (u(body, at + 1) == 0x01 && u(body, at + 2) == 0x00) {
            segment.message = true;
            segment.number = quint8(u(body, at + 3));
            at += 4;
        } else {
            return std::nullopt;
        }
        segments.push_back(segment);
    }
    return segments;
}

QString hexDump(const QByteArray& bytes, int maxBytes)
{
    // Only the first maxBytes bytes are shown; the trailing ellipsis tells that more were cut.
    QString text = QString::fromLatin1(bytes.left(maxBytes).toHex(' ').toUpper());
    if (bytes.size() > maxBytes)
        text += QStringLiteral(" …");
    return text;
}

QString Frame::logLine() const
{
    QString line = QStringLiteral("to %1  0x%2 %3").arg(hex2(target), hex2(command), description);
    if (!queue.isEmpty()) {
        QStringList addresses;
        // Queue addresses are listed in decimal, in the order they came.
        for (char a : queue)
            addresses << QString::number(quint8(a));
        line += QStringLiteral(" (queue %1: %2)").arg(queue.size()).arg(addresses.join(QLatin1Char(' ')));
    }
    return line;
}

bool Frame::reaches(quint8 address) const
{
    // A frame reaches its own address directly. A frame to 0xFF reaches every device when its
    // queue is empty, otherwise only the addresses the queue lists.
    if (target == address)
        return true;
    return target == 0xFF && (queue.isEmpty() || queue.contains(char(address)));
}

void FrameParser::push(const QByteArray& bytes, qint64 nowMs)
{
    // A partial frame left idle past the timeout is given up before the new bytes are appended, so
    // fresh bytes never complete a stale prefix.
    if (hasPartial() && nowMs - m_lastActivityMs > m_idleTimeoutMs)
        drop(QStringLiteral("%1 ms idle").arg(nowMs - m_lastActivityMs));
    // An awaited static block counts only from the acknowledge time onward. Bytes arriving into an
    // empty buffer before then are passed to drop() with that reason.
    if (m_awaiting && m_buffer.isEmpty() && nowMs < m_ackMs)
        drop(QStringLiteral("bytes arrived before the acknowledge"));
    m_buffer += bytes;
    m_lastActivityMs = nowMs;
}

void FrameParser::expectStaticData(const Frame& parameters, qint64 ackMs)
{
    // Bytes already waiting came with the parameter frame, before any acknowledge could be read.
    if (!m_buffer.isEmpty() && m_lastActivityMs < ackMs) {
        Event e;
        e.kind = Event::Kind::Dropped;
        e.text = QStringLiteral("static download data not awaited: bytes came before the acknowledge");
        m_events.push_back(e);
        return;
    }
    // From here on, next() takes the dot bytes plus their check byte as one block and does not
    // scan them for a start. For example, width byte 4 and height 16 give 65 bytes.
    m_awaiting = parameters;
    m_awaitedSize = parameters.at(4) * parameters.word(5) + 1;
    m_ackMs = ackMs;
    // The idle timeout is counted from the acknowledge, not from the parameter frame, so the gap
    // in which the device answers does not count as idleness.
    m_lastActivityMs = std::max(m_lastActivityMs, ackMs);
}

void FrameParser::reset(const QString& reason)
{
    drop(reason);
}

void FrameParser::drop(const QString& reason)
{
    // With nothing buffered and nothing awaited, there is nothing to report.
    if (!hasPartial())
        return;
    Event e;
    e.kind = Event::Kind::Dropped;
    e.bytes = m_buffer;
    if (m_awaiting)
        e.text = QStringLiteral("static download data given up after %1 of %2 bytes (%3)")
                     .arg(m_buffer.size())
                     .arg(m_awaitedSize)
                     .arg(reason);
    else
        e.text = QStringLiteral("incomplete frame dropped (%1 bytes, %2): %3")
                     .arg(m_buffer.size())
                     .arg(reason, hexDump(m_buffer));
    m_events.push_back(e);
    m_buffer.clear();
    m_awaiting.reset();
}

std::optional<FrameParser::Event> FrameParser::next()
{
    // Events queued by drop() or expectStaticData(), or a frame held back behind garbage, go out
    // before any new bytes are parsed.
    if (!m_events.empty()) {
        Event e = m_events.front();
        m_events.pop_front();
        return e;
    }
    if (m_awaiting) {
        // The block is not handed out until all of it has arrived. Bytes beyond it stay buffered
        // and are scanned as ordinary frames.
        if (m_buffer.size() < m_awaitedSize)
            return std::nullopt;
        Frame f = *m_awaiting;
        f.part = FramePart::StaticData;
        f.tail = m_buffer.left(m_awaitedSize);
        m_buffer.remove(0, m_awaitedSize);
        m_awaiting.reset();
        // The copied parameter frame is checked and described again, now as the data part.
        checkFrame(f);
        f.description = describe(f);
        Event e;
        e.frame = f;
        e.text = f.logLine();
        return e;
    }

    static const QByteArray kStart("\x5A\x5B", 2);
    QByteArray garbage;
    QString reason;
    std::optional<Event> frameEvent;
    for (;;) {
        // Everything before the next 5A 5B start is garbage.
        const int start = int(m_buffer.indexOf(kStart));
        if (start < 0) {
            // A lone 5A at the end may be the first half of the next start.
            const int keep = m_buffer.endsWith(char(0x5A)) ? 1 : 0;
            garbage += m_buffer.left(m_buffer.size() - keep);
            m_buffer.remove(0, m_buffer.size() - keep);
            break;
        }
        garbage += m_buffer.left(start);
        m_buffer.remove(0, start);
        const Measure m = measure(m_buffer);
        if (m.status == Status::More)
            break;
        // On a false start, only the two start bytes are skipped, so a genuine start inside the
        // rejected bytes is still found. Only the first reason is kept for the garbage report.
        if (m.status == Status::Invalid) {
            if (reason.isEmpty())
                reason = m.why;
            garbage += m_buffer.left(2);
            m_buffer.remove(0, 2);
            continue;
        }
        Event e;
        e.frame = makeFrame(m_buffer, m);
        e.text = e.frame.logLine();
        // Only the measured frame is removed. Bytes after it wait for the next call.
        m_buffer.remove(0, m.head + m.queue + m.tail);
        frameEvent = e;
        break;
    }
    if (!garbage.isEmpty()) {
        Event g;
        g.kind = Event::Kind::Garbage;
        g.bytes = garbage;
        g.text = QStringLiteral("garbage skipped (%1 bytes%2): %3")
                     .arg(garbage.size())
                     .arg(reason.isEmpty() ? QString() : QStringLiteral(", ") + reason, hexDump(garbage));
        // Garbage is returned first and the frame queued behind it, so the log keeps the order in
        // which the bytes came.
        if (frameEvent)
            m_events.push_back(*frameEvent);
        return g;
    }
    return frameEvent;
}

} // namespace sim
