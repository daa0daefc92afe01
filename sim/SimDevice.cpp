/*
 * Plays the device's side of the line: apply dispatches each parsed frame on its command byte,
 * changes DeviceState and returns the replies to send, paired with 0 or with m_reportGapMs or
 * m_storeTimeMs. apply stores the frame's time in m_nowMs, so showOn and applyDisplaySwitch stamp
 * start times with it. Auto-close orders live in m_closeTimers, one per layer: orderClose arms or
 * cancels them, nextDeadlineMs tells the caller when advance is next due, and advance closes the
 * due layers. The caption report is built by captionReportHeader and captionReportBlock and sent
 * as two replies.
 */
#include "sim/SimDevice.h"

#include "link/BaudCode.h"

#include <algorithm>

namespace sim {

namespace {

// The one-byte acknowledge for the static download, the placement save and the caption switch;
// font blocks get kFontAck instead.
constexpr quint8 kAck = 0x99;
constexpr quint8 kFontAck = 0x55;
// The font library is 51 blocks of 4096 bytes, 208896 in all, allocated zeroed when the first
// block arrives.
constexpr int kFontBlocks = 51;
constexpr int kFontBlockSize = 4096;
// The device moves a nudged picture by one unit per nudge and keeps it inside the ranges the
// static panel accepts.
constexpr int kMaxX = 1024;
constexpr int kMaxY = 620;

// A byte read as unsigned, 0 to 255.
int u(const QByteArray& b, int i)
{
    return quint8(b.at(i));
}

QByteArray oneByte(int value)
{
    return QByteArray(1, char(quint8(value)));
}

// Big-endian: 0x012C is stored as 01 2C.
void putWord(QByteArray& b, int at, int value)
{
    b[at] = char(quint8(value >> 8));
    b[at + 1] = char(quint8(value));
}

} // namespace

SimDevice::SimDevice(const DeviceConfig& config)
{
    m_state.address = config.address;
    m_state.version = config.version;
    m_state.baudCode = config.baudCode;
}

// f.at and f.word read the head, t is the tail. A command that returns {} sends nothing back.
std::vector<SimDevice::Reply> SimDevice::apply(const Frame& f, qint64 nowMs)
{
    DeviceState& s = m_state;
    const QByteArray& t = f.tail;
    m_nowMs = nowMs;
    switch (f.command) {
    case 0x10: return {{0, oneByte(s.version)}};
    case 0x11:
        // Counted even when the address is refused.
        ++s.addressWrites;
        // 255 would make the device unreachable except by broadcast; it keeps its address.
        if (f.at(5) != 0xFF)
            s.address = quint8(f.at(5));
        return {};
    case 0x12: return {{0, oneByte(s.address)}};
    case 0x13:
        s.displaySwitches.push_back(quint8(f.at(5)));
        applyDisplaySwitch(f.at(5));
        return {};
    case 0x15:
        // Byte 4 selects the action: 5 restarts, which also restarts the caption, and 6 erases
        // every start-up setting; other values do nothing.
        if (f.at(4) == 5) {
            ++s.restarts;
            s.restartMs = nowMs;
            s.scrollStartMs = nowMs;
        } else if (f.at(4) == 6) {
            ++s.startupErasures;
            s.bootScrollText.clear();
            s.bootPicture = 0;
            s.bootShortcut = 0;
            s.bootStaticSeconds = 0;
        }
        return {};
    case 0x17:
        // A code isBaudCode rejects leaves the line speed as it was.
        if (isBaudCode(f.at(5)))
            s.baudCode = f.at(5);
        return {};
    case 0x19:
        if (f.at(4) <= 1)
            s.captionOn = f.at(4) == 1;
        return {};
    // The tail's 13 bytes in order, with the vertical position and the interval as big-endian
    // words: tail bytes 01 2C at offsets 1 and 2 give vertical 300.
    case 0x20: {
        ScrollParameters& p = s.scroll;
        p.countCode = quint8(u(t, 0));
        p.vertical = quint16(u(t, 1) * 256 + u(t, 2));
        p.brightness = quint8(u(t, 3));
        p.background = quint8(u(t, 4));
        p.barTop = quint8(u(t, 5));
        p.barBottom = quint8(u(t, 6));
        p.speed = quint8(u(t, 7));
        p.offset = quint8(u(t, 8));
        p.video = quint8(u(t, 9));
        p.keep = u(t, 10) != 0;
        p.intervalSeconds = quint16(u(t, 11) * 256 + u(t, 12));
        s.scrollStartMs = nowMs;
        return {};
    }
    case 0x22: applyScrollText(f); return {};
    case 0x23:
        s.staticText = StaticText{quint8(f.at(5)), quint8(f.at(6)), quint8(f.at(7)), quint16(f.word(8)),
                                  quint8(f.at(10)), t};
        // currentStatic 1 marks downloaded content, the same value 0x88 sets; stored pictures are
        // numbered from 2 by 0x89.
        s.currentStatic = 1;
        s.staticIsText = true;
        showOn(Layer::Static);
        return {};
    case 0x24:
        // Byte 7 picks the layer, 1 the caption and 0 the static; larger values are ignored. A
        // time of 0 cancels that layer's order.
        if (f.at(7) > 1)
            return {};
        s.autoCloseSeconds = quint16(f.word(5));
        s.autoCloseLayer = quint8(f.at(7));
        ++s.autoCloseOrders;
        orderClose(f.at(7) == 1 ? Layer::Scroll : Layer::Static, f.word(5), nowMs);
        return {};
    case 0x80: {
        // A body that does not divide into segments is not stored; the slot keeps its shortcut.
        const auto segments = parseShortcutBody(t);
        // The slot must exist, the type must be 0 or 1, and the body must parse; then byte 9 equal
        // to 1 also makes it the start-up shortcut.
        if (f.at(4) < int(s.shortcuts.size()) && f.at(5) <= 1 && segments) {
            s.shortcuts[f.at(4)] = Shortcut{quint8(f.at(5)), t, *segments};
            if (f.at(9) == 1)
                s.bootShortcut = quint8(f.at(4));
        }
        return {};
    }
    case 0x81:
        if (f.checkOk && f.at(7) < 30) {
            const int slot = f.at(7);
            // Byte 6 equal to 0 means 48-dot large characters, otherwise 32-dot small ones.
            // Example: 2 large characters take 2 * 48 * 48 / 8 = 576 dot bytes; only those are
            // stored, and a count of 0 is never a picture.
            const int cell = f.at(6) == 0 ? 48 : 32;
            const int dotBytes = f.at(5) * cell * cell / 8;
            // The trailer's pairs after ◎ tell a typed message (☆) from a picture (□).
            const bool picture = f.at(5) > 0 && u(t, dotBytes + 6) == 0xF5;
            (f.at(6) == 0 ? s.largeMessages : s.smallMessages)[slot] =
                StoredMessage{quint8(f.at(5)), t.left(dotBytes), picture};
            if (f.at(8) == 1) {
                // The high byte tells large (0x84) from small (0x85) and the low byte is the slot:
                // small slot 3 gives 0x8503.
                s.lastScrollOperation = quint16((f.at(6) == 0 ? 0x8400 : 0x8500) | slot);
                showOn(Layer::Scroll);
            }
        }
        return {};
    case 0x83:
        s.lastScrollOperation = quint16((f.at(4) == 0 ? 0x8400 : 0x8500) | f.at(5));
        showOn(Layer::Scroll);
        return {};
    // The header goes at once, and the text with the fixed block follows after m_reportGapMs.
    case 0x84: return {{0, captionReportHeader()}, {m_reportGapMs, captionReportBlock()}};
    case 0x85:
        s.lastScrollOperation = quint16((f.at(4) == 0 ? 0x8600 : 0x8700) | f.at(5));
        showOn(Layer::Scroll);
        return {};
    case 0x87:
        // Byte 6: 0 shows the shortcut now, 1 makes it the start-up shortcut.
        if (f.at(6) == 0) {
            s.lastScrollOperation = quint16(f.at(4));
            showOn(Layer::Scroll);
        } else if (f.at(6) == 1) {
            s.bootShortcut = quint8(f.at(4));
        }
        return {};
    case 0x88:
        // A one-frame picture. The parameter part below only acknowledges and changes nothing; the
        // data part reads its words at other offsets and leaves out the tail's last byte, the
        // check byte.
        if (f.part == FramePart::Command) {
            s.staticPicture = StaticPicture{f.at(4), f.word(5), f.at(7), f.word(8), quint8(f.at(10)), t};
        } else if (f.part == FramePart::StaticParameters) {
            // A frame with a wrong check byte gets no acknowledge, so no data block follows.
            return f.checkOk ? std::vector<Reply>{{0, oneByte(kAck)}} : std::vector<Reply>{};
        } else {
            if (!f.checkOk)
                return {};
            s.staticPicture =
                StaticPicture{f.at(4), f.word(5), f.word(7), f.word(9), quint8(f.at(11)), t.left(t.size() - 1)};
        }
        s.currentStatic = 1;
        s.staticIsText = false;
        showOn(Layer::Static);
        // Only the data part is acknowledged, and only after m_storeTimeMs.
        return f.part == FramePart::StaticData ? std::vector<Reply>{{m_storeTimeMs, oneByte(kAck)}}
                                               : std::vector<Reply>{};
    case 0x89:
        // Byte 4: 0 shows stored picture n as currentStatic n + 2, so picture 0 is 2; 1 makes it
        // the start-up picture with its time.
        if (f.at(4) == 0) {
            s.currentStatic = quint8(f.at(5) + 2);
            showOn(Layer::Static);
            // The picture carries its own display time; 0 keeps it showing, as at start-up.
            orderClose(Layer::Static, f.word(7), nowMs);
        } else if (f.at(4) == 1) {
            s.bootPicture = quint8(f.at(5));
            s.bootStaticSeconds = quint16(f.word(7));
        }
        return {};
    case 0x91:
        if (f.at(4) >= kFontBlocks)
            return {};
        if (s.fontLibrary.isEmpty())
            s.fontLibrary = QByteArray(kFontBlocks * kFontBlockSize, '\0');
        // Block n lands at n * 4096: block 3 starts at 12288.
        s.fontLibrary.replace(f.at(4) * kFontBlockSize, kFontBlockSize, t);
        ++s.fontBlocksReceived;
        return {{0, oneByte(kFontAck)}};
    case 0xA8:
        if (!f.checkOk)
            return {};
        s.staticPicture.x = f.word(4);
        s.staticPicture.y = f.word(6);
        s.staticPicture.attribute = quint8(f.at(8));
        // The placement is applied at once and also saved, with a running count of saves.
        s.savedPlacement = SavedPlacement{f.word(4), f.word(6), quint8(f.at(8)), s.savedPlacement.saves + 1};
        return {{0, oneByte(kAck)}};
    case 0xA9:
    case 0xAA: return nudge(f);
    case 0xAB:
        if (!f.checkOk || f.at(4) > 1)
            return {};
        s.captionOn = f.at(4) == 1;
        return {{0, oneByte(kAck)}};
    default: return {};
    }
}

void SimDevice::applyDisplaySwitch(int code)
{
    DeviceState& s = m_state;
    // A switch that turns scrolling on starts the caption from its beginning.
    if (code == 10 || code == 16 || code == 17)
        s.scrollStartMs = m_nowMs;
    switch (code) {
    case 8: s.intervalOn = false; break;
    case 9:
        s.displayItems &= ~kShowScroll;
        s.intervalOn = false;
        break;
    case 10:
        s.displayItems |= kShowScroll;
        s.intervalOn = true;
        break;
    case 12: s.displayItems &= ~kShowStatic; break;
    case 13: s.displayItems |= kShowStatic; break;
    case 14: s.displayItems &= ~kShowLogo; break;
    case 15: s.displayItems |= kShowLogo; break;
    case 16: s.displayItems |= kShowScroll; break;
    case 17:
        s.displayItems |= kShowScroll;
        s.scroll.countCode = 26;
        break;
    default: break; // 11 and unknown codes change nothing
    }
}

// Marks the layer shown, restarts its clock at the frame's time and sets its display bit. A
// pending auto-close is left running.
void SimDevice::showOn(Layer layer)
{
    if (layer == Layer::Scroll) {
        m_state.scrollShown = true;
        m_state.scrollStartMs = m_nowMs;
        m_state.displayItems |= kShowScroll;
    } else {
        m_state.staticShown = true;
        m_state.staticStartMs = m_nowMs;
        m_state.displayItems |= kShowStatic;
    }
}

// One timer per layer, so a new order replaces the old one, and 0 seconds cancels. Example: 30 s
// ordered at 10000 falls due at 40000.
void SimDevice::orderClose(Layer layer, int seconds, qint64 nowMs)
{
    std::optional<Timer>& timer = m_closeTimers[size_t(layer)];
    if (seconds > 0)
        timer = Timer{nowMs + qint64(seconds) * 1000, seconds};
    else
        timer.reset();
}

// Every timer due by nowMs closes in one call, however late. Sorting by due time reports them in
// the order they fell due: scroll due 5000 and static due 3000 come out static first at 6000, and
// on a tie the stable sort keeps scroll first.
std::vector<SimDevice::Closing> SimDevice::advance(qint64 nowMs)
{
    std::vector<Closing> closed;
    for (Layer layer : {Layer::Scroll, Layer::Static}) {
        std::optional<Timer>& timer = m_closeTimers[size_t(layer)];
        if (!timer || timer->dueMs > nowMs)
            continue;
        closed.push_back(Closing{timer->dueMs, layer, timer->seconds});
        timer.reset();
        // The layer goes dark: the caption report shows it switched off until new content comes.
        if (layer == Layer::Scroll) {
            m_state.scrollShown = false;
            m_state.displayItems &= ~kShowScroll;
        } else {
            m_state.staticShown = false;
            m_state.displayItems &= ~kShowStatic;
        }
        ++m_state.autoClosesRun;
    }
    std::stable_sort(closed.begin(), closed.end(),
                     [](const Closing& a, const Closing& b) { return a.dueMs < b.dueMs; });
    return closed;
}

std::optional<qint64> SimDevice::nextDeadlineMs() const
{
    std::optional<qint64> next;
    for (const std::optional<Timer>& timer : m_closeTimers) {
        if (timer && (!next || timer->dueMs < *next))
            next = timer->dueMs;
    }
    return next;
}

void SimDevice::applyScrollText(const Frame& f)
{
    DeviceState& s = m_state;
    // Bit 0 picks the font and bit 5 (0x20) the start-up flag; any other bit, or a mode byte above
    // 1, rejects the frame. 0x21 is font 1, also kept as the start-up text. The text starts at
    // tail offset 3.
    const int fontByte = u(f.tail, 0);
    // Only refresh and append, and the two fonts with or without the start-up flag, are known.
    if (f.at(5) > 1 || (fontByte & ~0x21) != 0)
        return;
    const int font = fontByte & 0x01;
    const QByteArray text = f.tail.mid(3);
    const bool append = f.at(5) == 1;
    // An appended text goes ahead of the message that is scrolling.
    s.scrollText = append ? text + s.scrollText : text;
    s.scrollFont = quint8(font);
    if (fontByte & 0x20)
        s.bootScrollText = s.scrollText;
    // Refresh is 0x8000, append 0x8200, plus 0x0100 for font 1: appending in font 1 gives 0x8300.
    s.lastScrollOperation = quint16((append ? 0x8200 : 0x8000) + (font ? 0x0100 : 0));
    showOn(Layer::Scroll);
}

std::vector<SimDevice::Reply> SimDevice::nudge(const Frame& f)
{
    if (!f.checkOk || f.at(4) > 1)
        return {};
    StaticPicture& p = m_state.staticPicture;
    // Byte 4: 0 moves one unit back, 1 one forward; 0xA9 moves X, 0xAA moves Y, both clamped to
    // the ranges above.
    const int step = f.at(4) == 0 ? -1 : 1;
    int position = 0;
    if (f.command == 0xA9)
        position = p.x = std::clamp(p.x + step, 0, kMaxX);
    else
        position = p.y = std::clamp(p.y + step, 0, kMaxY);
    QByteArray reply(3, '\0');
    putWord(reply, 0, position);
    // The reply is the new position big-endian and the XOR of its two bytes: X 300 gives 01 2C 2D.
    reply[2] = char(quint8(reply[0]) ^ quint8(reply[1]));
    return {{0, reply}};
}

QByteArray SimDevice::captionReportHeader() const
{
    QByteArray h(3, '\0');
    // The text length, big-endian, followed by the font; the receiver needs it to find where the
    // 39 fixed bytes start after the text.
    putWord(h, 0, int(m_state.scrollText.size()));
    h[2] = char(m_state.scrollFont);
    return h;
}

QByteArray SimDevice::captionReportBlock() const
{
    const DeviceState& s = m_state;
    // Bytes 11, 12, 15 and 16 are never written here, so they go out as zero.
    QByteArray r(39, '\0');
    r[0] = char(s.scroll.countCode);
    putWord(r, 1, s.scroll.vertical);
    r[3] = char(s.scroll.brightness);
    r[4] = char(s.scroll.background);
    r[5] = char(s.scroll.barTop);
    r[6] = char(s.scroll.barBottom);
    r[7] = char(s.displayItems);
    r[8] = char(s.scroll.speed);
    r[9] = char(s.scroll.offset);
    r[10] = char(s.scroll.video);
    putWord(r, 13, s.scroll.intervalSeconds);
    r[17] = char(s.bootPicture);
    r[18] = char(s.bootShortcut);
    putWord(r, 19, s.bootStaticSeconds);
    r[21] = char(s.logo.widthDiv8);
    putWord(r, 22, s.logo.height);
    r[24] = char(s.logo.offset);
    putWord(r, 25, s.logo.vertical);
    r[27] = char(s.logo.attribute);
    r[28] = char(s.staticPicture.bytesPerRow);
    putWord(r, 29, s.staticPicture.height);
    // The report has one byte for the horizontal offset; a static download's larger X is cut there.
    r[31] = char(std::min(s.staticPicture.x, 255));
    putWord(r, 32, s.staticPicture.y);
    r[34] = char(s.staticPicture.attribute);
    r[35] = char(s.currentStatic);
    putWord(r, 36, s.lastScrollOperation);
    r[38] = char(s.intervalOn ? 1 : 0);
    return s.scrollText + r;
}

} // namespace sim
