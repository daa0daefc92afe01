/*
 * Turns a simulated device's state into one monitor frame: a test picture of the chosen video
 * standard, with the static caption and the scrolling caption keyed over it, the area outside the
 * active picture dimmed and the corners of the shown area marked. MonitorRenderer::render copies
 * the prepared base picture and has Impl draw the static layer and then the scroll layer with one
 * QPainter. It then veils and marks the result. Text comes from glyph masks that GlyphBook
 * rasterises from a system font once and caches, and packed dots become DotMasks that paintMask
 * turns into premultiplied images. Impl keeps the last static image and scroll strip under a key
 * of everything that shapes them, so an unchanged caption is only repositioned; each render also
 * refills moving, nextChangeMs and the summary that the accessors report.
 */
#include "preview/MonitorRenderer.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace preview {

using sim::DeviceState;
using sim::kShowScroll;
using sim::kShowStatic;
using sim::ScrollParameters;
using sim::Shortcut;
using sim::StaticPicture;
using sim::StaticText;

namespace {

// Cell heights in dots of the two built-in font sizes; a half-width character is half as wide (24
// or 16 dots).
constexpr int kLargeCell = 48;
constexpr int kSmallCell = 32;
// Slots per stored-message size, and shortcut numbers 0 to 15; indices at or past these are
// skipped rather than read.
constexpr int kMessageSlots = 30;
constexpr int kShortcuts = 16;
// Every field the caption moves 16 / (speed + 1) dots: speed 0 ("最快") 16 dots, the default 8
// about 1.8 dots, 15 ("最慢") one dot.
constexpr double kDotsPerFieldAtSpeed0 = 16.0;

// kOutline is also the colour of static attribute bit 7's black dots, and kLevels runs from
// brightest down, indexed by the scroll brightness clamped to 3.
constexpr QRgb kOutline = qRgb(16, 16, 16);
constexpr QRgb kYellow = qRgb(240, 220, 0);
constexpr std::array<QRgb, 4> kLevels{qRgb(240, 240, 240), qRgb(200, 200, 200), qRgb(160, 160, 160),
                                      qRgb(120, 120, 120)};
// The level of the blanking area in the test picture, and the floor that veil adds to every dimmed
// pixel.
constexpr QRgb kBlanking = qRgb(8, 8, 8);
constexpr QRgb kMark = qRgb(0, 200, 200);

// Reads a byte as 0 to 255; QByteArray::at gives a signed char, so 0xFF would otherwise compare as
// -1.
int byteAt(const QByteArray& b, int i)
{
    return quint8(b.at(i));
}

// The background effect of a BackgroundCode: three transparent colours in four strengths, four
// covering colours, none. Codes above 16 mean nothing to the device: no background.
struct Backdrop
{
    bool none = true;
    QRgb premultiplied = 0;
};

// Codes 0 to 11 pick the colour by code / 4 and the strength by code % 4. Code 5 is green at 45%,
// alpha 45 * 255 / 100 = 114, returned premultiplied so it can be written straight into a
// premultiplied image. Codes 12 to 15 are opaque; negative codes and codes from 16 up give the
// default, with none set.
Backdrop backdropOf(int code)
{
    static constexpr std::array<QRgb, 3> kTransparent{qRgb(0, 0, 160), qRgb(0, 128, 0), qRgb(128, 128, 128)};
    static constexpr std::array<int, 4> kStrength{30, 45, 60, 75};
    static constexpr std::array<QRgb, 4> kCovering{qRgb(0, 0, 160), qRgb(0, 128, 0), qRgb(128, 128, 128),
                                                   qRgb(16, 16, 16)};
    if (code < 0 || code >= 16)
        return {};
    if (code >= 12)
        return {false, kCovering[size_t(code - 12)]};
    const QRgb c = kTransparent[size_t(code / 4)];
    const int alpha = kStrength[size_t(code % 4)] * 255 / 100;
    return {false, qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), alpha))};
}

struct DotStyle
{
    QRgb colour = kLevels[0];
    bool outline = false;
};

// Static attribute bits 5-7: bit 7 black dots; otherwise bit 6 the less bright level and bit 5 a
// one-dot black outline ("最亮不描边", "最亮并描边", "较亮不描边", "较亮并描边", "黑色图文").
DotStyle staticStyle(int attribute)
{
    if (attribute & 0x80)
        return {kOutline, false};
    return {(attribute & 0x40) ? kLevels[1] : kLevels[0], (attribute & 0x20) != 0};
}

// A monochrome dot image: true where a dot is lit.
struct DotMask
{
    int width = 0;
    int height = 0;
    std::vector<quint8> lit;

    DotMask() = default;
    DotMask(int w, int h) : width(w), height(h), lit(size_t(std::max(0, w)) * size_t(std::max(0, h)), 0) {}
    // Dots are stored row-major at one byte each, so at(x, y) is lit[y * width + x]; neither at
    // nor set checks bounds.
    bool at(int x, int y) const { return lit[size_t(y) * size_t(width) + size_t(x)] != 0; }
    void set(int x, int y) { lit[size_t(y) * size_t(width) + size_t(x)] = 1; }
    // Ors another mask in at (left, top). Only the right and bottom edges are clipped, so left and
    // top must not be negative.
    void blit(const DotMask& other, int left, int top)
    {
        for (int y = 0; y < other.height; ++y)
            for (int x = 0; x < other.width; ++x)
                if (other.at(x, y) && left + x < width && top + y < height)
                    set(left + x, top + y);
    }
};

// Dots packed eight a byte, leftmost dot in the top bit, rows of bytesPerRow from the top; bytes
// that never came are unlit.
void unpackRows(const QByteArray& dots, int bytesPerRow, int height, DotMask& mask, int offset = 0)
{
    // The mask is rebuilt in place so that a caller's buffer is reused; its width is always a
    // multiple of eight.
    mask.width = bytesPerRow * 8;
    mask.height = height;
    mask.lit.assign(size_t(std::max(0, mask.width)) * size_t(std::max(0, height)), 0);
    // Only bytes that exist past offset and fit in the box are unpacked. With bytesPerRow 2,
    // height 3 and 4 bytes after offset, rows 0 and 1 fill and the third row stays unlit.
    const qsizetype available = std::max<qsizetype>(0, dots.size() - offset);
    const qsizetype bytes = std::min<qsizetype>(available, qsizetype(bytesPerRow) * height);
    const auto* in = reinterpret_cast<const quint8*>(dots.constData()) + offset;
    quint8* out = mask.lit.data();
    for (qsizetype i = 0; i < bytes; ++i) {
        const int value = in[i];
        // Bit 7 of each byte becomes the leftmost of its eight dots, so 0xA0 lights dots 0 and 2.
        for (int bit = 0; bit < 8; ++bit)
            out[i * 8 + bit] = quint8((value >> (7 - bit)) & 1);
    }
}

DotMask unpackRows(const QByteArray& dots, int bytesPerRow, int height, int offset = 0)
{
    DotMask mask;
    unpackRows(dots, bytesPerRow, height, mask, offset);
    return mask;
}

// A layer image in premultiplied ARGB: the backdrop over the mask's box, the dots, and with an
// outline one dot around every lit dot (so the image has a one-dot margin all round). The largest
// static picture is half a million dots: every pass is a straight run over rows, and the image and
// the scratch rows of the last picture are reused (fresh memory costs a page fault every 4 KB).
void paintMask(const DotMask& mask, const Backdrop& backdrop, const DotStyle& style, QImage& image,
               std::vector<quint8>& across)
{
    // The image is two dots wider and taller than the mask: mask dot (x, y) lands at image pixel
    // (x + 1, y + 1).
    const int width = mask.width + 2;
    const int height = mask.height + 2;
    // A fresh image is made only when the size or format differs or another QImage shares the
    // data, since writing through bits() on a shared image would copy it anyway.
    if (image.size() != QSize(width, height) || image.format() != QImage::Format_ARGB32_Premultiplied ||
        !image.isDetached())
        image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (mask.width <= 0 || mask.height <= 0)
        return;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto rowAt = [&](int y) { return reinterpret_cast<QRgb*>(bits + stride * y); };
    const auto maskRow = [&](int y) { return mask.lit.data() + size_t(y) * size_t(mask.width); };
    // The backdrop covers only the mask's own box and not the margin; the outline pass may then
    // paint over both.
    if (!backdrop.none) {
        for (int y = 0; y < mask.height; ++y)
            std::fill(rowAt(y + 1) + 1, rowAt(y + 1) + 1 + mask.width, backdrop.premultiplied);
    }
    if (style.outline) {
        // Every lit dot widened by one across, in the image's own coordinates, then by one down.
        across.assign(size_t(width) * size_t(height), 0);
        // across is image-sized: a lit mask dot at x marks image columns x, x + 1 and x + 2, that
        // is its own column and one on each side.
        for (int y = 0; y < mask.height; ++y) {
            const quint8* lit = maskRow(y);
            quint8* wide = across.data() + size_t(y + 1) * size_t(width);
            for (int x = 0; x < mask.width; ++x) {
                if (lit[x])
                    wide[x] = wide[x + 1] = wide[x + 2] = 1;
            }
        }
        // Each image row takes kOutline where its own row or the row above or below in across is
        // marked, which gives the 3 x 3 square around every lit dot; rows 0 and height - 1 have
        // only one neighbour.
        for (int y = 0; y < height; ++y) {
            const quint8* above = y > 0 ? across.data() + size_t(y - 1) * size_t(width) : nullptr;
            const quint8* here = across.data() + size_t(y) * size_t(width);
            const quint8* below = y + 1 < height ? across.data() + size_t(y + 1) * size_t(width) : nullptr;
            QRgb* row = rowAt(y);
            for (int x = 0; x < width; ++x) {
                if (here[x] | (above ? above[x] : 0) | (below ? below[x] : 0))
                    row[x] = kOutline;
            }
        }
    }
    // The dots go last, so the outline never covers a lit dot and shows only around the edges of
    // strokes.
    for (int y = 0; y < mask.height; ++y) {
        const quint8* lit = maskRow(y);
        QRgb* row = rowAt(y + 1) + 1;
        for (int x = 0; x < mask.width; ++x) {
            if (lit[x])
                row[x] = style.colour;
        }
    }
}

// One-off form for images that are not cached; it reuses nothing between calls.
QImage paintMask(const DotMask& mask, const Backdrop& backdrop, const DotStyle& style)
{
    QImage image;
    std::vector<quint8> across;
    paintMask(mask, backdrop, style, image, across);
    return image;
}

// The built-in fonts, drawn once per character and cell size.
class GlyphBook
{
public:
    const DotMask& glyph(int code, int cell)
    {
        // Glyphs are cached per code and cell under code | cell << 16, so the same character in
        // both sizes gets two entries.
        const quint32 key = quint32(code) | (quint32(cell) << 16);
        auto it = m_glyphs.find(key);
        if (it == m_glyphs.end())
            it = m_glyphs.insert(key, draw(code, cell));
        return *it;
    }

private:
    DotMask draw(int code, int cell)
    {
        // Codes below 0x100 are single bytes drawn as QChar(code) in a half-width cell. Larger
        // codes are split into a lead and a trail byte for GBK decoding: 0xB0A1 becomes the bytes
        // B0 A1.
        const bool half = code < 0x100;
        const int width = half ? cell / 2 : cell;
        DotMask mask(width, cell);
        QString text;
        if (half) {
            text = QChar(code);
        } else {
            const char pair[2] = {char(code >> 8), char(code & 0xFF)};
            QStringDecoder decoder("GBK");
            text = decoder.decode(QByteArrayView(pair, 2));
        }
        // A character that decodes to nothing or to whitespace keeps a blank cell of full width,
        // so the layout keeps its spacing.
        if (text.trimmed().isEmpty())
            return mask;
        QImage image(width, cell, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            QFont font(QStringLiteral("WenQuanYi Zen Hei"));
            // The pixel sizes sit a little below the cell (44 in 48, 28 in 32). Anti-aliasing is
            // off, so the alpha threshold below gives hard dots.
            font.setPixelSize(cell == kLargeCell ? 44 : 28);
            font.setStyleStrategy(QFont::NoAntialias);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QRect(0, 0, width, cell), Qt::AlignCenter, text);
        }
        // A pixel counts as a dot from alpha 128 up.
        for (int y = 0; y < cell; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                if (qAlpha(row[x]) >= 128)
                    mask.set(x, y);
        }
        return mask;
    }

    QHash<quint32, DotMask> m_glyphs;
};

// Code page 936 text as the device reads it: a byte from 0x81 up starts a double-byte character,
// a byte below 0x80 is a half-width character; 0xFF breaks the line (static text only).
std::vector<std::vector<int>> textLines(const QByteArray& bytes)
{
    // Starts with one empty line, so empty input yields one empty line and a trailing 0xFF yields
    // an empty last line.
    std::vector<std::vector<int>> lines(1);
    for (int i = 0; i < bytes.size(); ++i) {
        const int b = byteAt(bytes, i);
        if (b == 0xFF) {
            lines.emplace_back();
        } else if (b >= 0x81 && i + 1 < bytes.size()) {
            lines.back().push_back(b * 256 + byteAt(bytes, i + 1));
            ++i;
        } else if (b < 0x80) {
            lines.back().push_back(b);
        }
    }
    return lines;
}

int cellWidth(int code, int cell)
{
    return code < 0x100 ? cell / 2 : cell;
}

int cellOfSize(int size)
{
    return size == 0 ? kLargeCell : kSmallCell;
}

// A stored graphic short message: N cells of C x C dots, each cell row by row, then a trailer of
// 5 + 2N bytes.
std::vector<DotMask> messageCells(const QByteArray& stored, int cell)
{
    // A 48-dot cell is 288 bytes, so two large cells stored with their trailer make 2 * 290 + 5 =
    // 585 bytes and give cells = 2. When the size does not fit that layout, every whole cell's
    // worth of bytes counts as a cell.
    const int cellBytes = cell * cell / 8;
    int cells = (int(stored.size()) - 5) / (cellBytes + 2);
    if (cells <= 0 || cells * (cellBytes + 2) + 5 != stored.size())
        cells = int(stored.size()) / cellBytes;
    std::vector<DotMask> masks;
    for (int n = 0; n < cells; ++n)
        masks.push_back(unpackRows(stored, cell / 8, cell, n * cellBytes));
    return masks;
}

struct Segment
{
    // Either text in the device's encoding or a stored graphic message, with the cell size it is
    // drawn at.
    bool message = false;
    QByteArray bytes; // text codes or the stored message
    int cell = kLargeCell;
};

// Expands a shortcut into segments, each drawn in the shortcut's own size (size 0 large, any other
// value small).
void addShortcut(const DeviceState& s, int number, std::vector<Segment>& out)
{
    if (number < 0 || number >= kShortcuts)
        return;
    const Shortcut& shortcut = s.shortcuts[size_t(number)];
    const QByteArray& body = shortcut.body;
    const int cell = cellOfSize(shortcut.size);
    int i = 0;
    // Segments: FE 00 length(2) text, or FE 01 00 message number of the shortcut's size.
    while (i + 4 <= body.size() && byteAt(body, i) == 0xFE) {
        if (byteAt(body, i + 1) == 0x00) {
            // The text length is big-endian, and mid() cuts the text short at the body's end. The
            // walk stops at a segment kind other than 00 or 01, at a leading byte other than FE,
            // or when fewer than four bytes are left.
            const int length = byteAt(body, i + 2) * 256 + byteAt(body, i + 3);
            out.push_back({false, body.mid(i + 4, length), cell});
            i += 4 + length;
        } else if (byteAt(body, i + 1) == 0x01) {
            // The message number is the segment's fourth byte; a number of 30 or more adds
            // nothing, but the walk still moves on.
            const int slot = byteAt(body, i + 3);
            if (slot < kMessageSlots) {
                const auto& stored = shortcut.size == 0 ? s.largeMessages : s.smallMessages;
                out.push_back({true, stored[size_t(slot)].dots, cell});
            }
            i += 4;
        } else {
            break;
        }
    }
}

void addMessage(const DeviceState& s, int size, int slot, std::vector<Segment>& out)
{
    // Only the upper bound is checked; the callers pass op & 0xFF, which is never negative.
    if (slot >= kMessageSlots)
        return;
    const auto& stored = size == 0 ? s.largeMessages : s.smallMessages;
    out.push_back({true, stored[size_t(slot)].dots, cellOfSize(size)});
}

// True when the device restarted at or after contentMs, meaning the content set then came before
// the restart and the start-up content shows instead; false when no restart is recorded.
bool restartedSince(const DeviceState& s, qint64 contentMs)
{
    return s.restartMs && *s.restartMs >= contentMs;
}

// What scrolls: the start-up scroll after a restart, otherwise what the last scroll operation
// called up. An appended message goes ahead of the text the device holds.
std::vector<Segment> scrollSegments(const DeviceState& s)
{
    std::vector<Segment> out;
    const int textCell = cellOfSize(s.scrollFont);
    // The start-up scroll text wins over the start-up shortcut; with neither, nothing scrolls.
    if (restartedSince(s, s.scrollStartMs)) {
        if (!s.bootScrollText.isEmpty())
            out.push_back({false, s.bootScrollText, textCell});
        else
            addShortcut(s, s.bootShortcut, out);
        return out;
    }
    if (!s.scrollShown)
        return out;
    // Operations below 16 are shortcut numbers. Above that, the high byte is the kind and the low
    // byte the message slot: 0x8405 scrolls large message 5 alone, and 0x8705 scrolls small
    // message 5 ahead of the scroll text.
    const int op = s.lastScrollOperation;
    if (op < kShortcuts) {
        addShortcut(s, op, out);
        return out;
    }
    switch (op >> 8) {
    case 0x80:
    case 0x81:
    case 0x82:
    case 0x83:
        out.push_back({false, s.scrollText, textCell});
        break;
    case 0x84:
        addMessage(s, 0, op & 0xFF, out);
        break;
    case 0x85:
        addMessage(s, 1, op & 0xFF, out);
        break;
    case 0x86:
    case 0x87:
        addMessage(s, (op >> 8) == 0x86 ? 0 : 1, op & 0xFF, out);
        if (!s.scrollText.isEmpty())
            out.push_back({false, s.scrollText, textCell});
        break;
    default:
        break;
    }
    return out;
}

struct Piece
{
    int left = 0; // from the start of the strip
    QImage image;
};

// A scroll caption laid out once as a row of images, characters and message cells side by side, as
// tall as the tallest of them.
struct Strip
{
    std::vector<Piece> pieces;
    int width = 0;
    int height = 0;
};

// Codes below 2 mean one pass, 2 to 21 one pass fewer than the code (21 gives 20), and 22 to 25
// the fixed counts below. Any other code returns 0, which drawScroll treats as endless.
int passesOf(int countCode)
{
    if (countCode < 2)
        return 1;
    if (countCode <= 21)
        return countCode - 1;
    switch (countCode) {
    case 22:
        return 30;
    case 23:
        return 40;
    case 24:
        return 50;
    case 25:
        return 100;
    default:
        return 0; // endless
    }
}

// Marks the shown area with cyan L-shaped corners whose arms are 18 dots long and whose lines are
// 2 dots wide.
void drawCornerMarks(QImage& frame, const QRect& r)
{
    QPainter painter(&frame);
    painter.setPen(QPen(QColor(kMark), 2));
    constexpr int kArm = 18;
    const int l = r.left();
    const int t = r.top();
    const int rt = r.right();
    const int b = r.bottom();
    painter.drawLine(l, t, l + kArm, t);
    painter.drawLine(l, t, l, t + kArm);
    painter.drawLine(rt - kArm, t, rt, t);
    painter.drawLine(rt, t, rt, t + kArm);
    painter.drawLine(l, b, l + kArm, b);
    painter.drawLine(l, b - kArm, l, b);
    painter.drawLine(rt - kArm, b, rt, b);
    painter.drawLine(rt, b - kArm, rt, b);
}

// Darkens what lies outside the active picture: the device may put dots there, the video does
// not carry them.
void veil(QImage& frame, const QRect& active)
{
    // Keeps 30% of each channel and adds kBlanking: a channel of 240 becomes 72 + 8 = 80.
    auto dim = [](QRgb p) {
        return qRgb(qRed(p) * 3 / 10 + qRed(kBlanking), qGreen(p) * 3 / 10 + qGreen(kBlanking),
                    qBlue(p) * 3 / 10 + qBlue(kBlanking));
    };
    for (int y = 0; y < frame.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        const bool activeLine = y >= active.top() && y <= active.bottom();
        for (int x = 0; x < frame.width(); ++x) {
            // Pixels of the active area are skipped by jumping to its right edge; the loop's
            // increment then moves past it.
            if (activeLine && x >= active.left() && x <= active.right()) {
                x = active.right();
                continue;
            }
            row[x] = dim(row[x]);
        }
    }
}

QImage testPicture(const Raster& raster)
{
    // The image is the full raster including blanking; only the active rectangle gets bars and
    // ramp.
    QImage image(raster.dots, raster.lines, QImage::Format_RGB32);
    image.fill(kBlanking);
    static constexpr std::array<QRgb, 8> kBars{qRgb(191, 191, 191), qRgb(191, 191, 0), qRgb(0, 191, 191),
                                               qRgb(0, 191, 0),     qRgb(191, 0, 191), qRgb(191, 0, 0),
                                               qRgb(0, 0, 191),     qRgb(0, 0, 0)};
    const QRect a = raster.active;
    // Eight equal colour bars, 96 dots each at 768 wide, fill the top two thirds of the active
    // area. A grey ramp fills the rest: along 0 gives 16 and along 767 gives 235.
    const int barsBottom = a.top() + a.height() * 2 / 3;
    for (int y = a.top(); y <= a.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = a.left(); x <= a.right(); ++x) {
            const int along = x - a.left();
            if (y < barsBottom) {
                row[x] = kBars[size_t(along * 8 / a.width())];
            } else {
                const int level = 16 + along * (235 - 16) / (a.width() - 1);
                row[x] = qRgb(level, level, level);
            }
        }
    }
    return image;
}

} // namespace

Raster rasterOf(VideoStandard standard)
{
    Raster r;
    r.standard = standard;
    // Both standards have 864 dots a line, of which the 768 active ones start at dot 0.
    r.dots = 864;
    if (standard == VideoStandard::Pal) {
        r.lines = 625;
        r.active = QRect(0, 44, 768, 576);
        r.fieldsPerSecond = 50;
    } else {
        r.lines = 525;
        r.active = QRect(0, 40, 768, 480);
        r.fieldsPerSecond = 60;
    }
    // The shown area is the active area inset by 3.5% on each side, rounded. PAL gives dx = (768 *
    // 35 + 500) / 1000 = 27 and dy = 20, so shown spans 27..740 across and 64..599 down.
    const int dx = (r.active.width() * 35 + 500) / 1000;
    const int dy = (r.active.height() * 35 + 500) / 1000;
    r.shown = r.active.adjusted(dx, dy, -dx, -dy);
    return r;
}

struct MonitorRenderer::Impl
{
    Raster raster;
    QImage base;  // the test picture, before the veil
    QImage empty; // the frame with nothing keyed on
    QImage frame;
    GlyphBook glyphs;

    // staticKey holds every input of staticImage's look but not its position; an equal key lets
    // the last image be drawn again without repainting.
    QByteArray staticKey;
    QImage staticImage; // with its one-dot margin
    DotMask staticMask;
    // Scratch rows for paintMask's outline pass, kept between pictures.
    std::vector<quint8> scratch;
    // scrollKey and strip work the same way for the scroll caption.
    QByteArray scrollKey;
    Strip strip;

    // Results of the last render; each render clears them first.
    bool moving = false;
    std::optional<qint64> nextChangeMs;
    QStringList summary;

    // Lays text out in lines of cell height with spacing dots between lines, as wide as the
    // longest line: two lines of large text with spacing 4 make a mask 100 dots high.
    DotMask textMask(const QByteArray& bytes, int cell, int spacing)
    {
        const auto lines = textLines(bytes);
        int width = 0;
        for (const auto& line : lines) {
            int w = 0;
            for (int code : line)
                w += cellWidth(code, cell);
            width = std::max(width, w);
        }
        const int count = int(lines.size());
        DotMask mask(width, count * cell + (count - 1) * spacing);
        for (int l = 0; l < count; ++l) {
            int x = 0;
            for (int code : lines[size_t(l)]) {
                mask.blit(glyphs.glyph(code, cell), x, l * (cell + spacing));
                x += cellWidth(code, cell);
            }
        }
        return mask;
    }

    void drawStatic(QPainter& painter, const DeviceState& s, qint64 nowMs)
    {
        // The static layer needs the caption on and the static item selected, both before and
        // after a restart.
        const bool switchedOn = s.captionOn && (s.displayItems & kShowStatic);
        if (restartedSince(s, s.staticStartMs)) {
            // After a restart only the start-up picture shows, for its own time.
            if (!switchedOn || (s.bootPicture == 0 && s.bootStaticSeconds == 0))
                return;
            // A start-up time of 0 seconds keeps the picture up. Any other time ends it at restart
            // plus those seconds, and that instant is reported as the next change.
            if (s.bootStaticSeconds > 0) {
                const qint64 endMs = *s.restartMs + qint64(s.bootStaticSeconds) * 1000;
                if (nowMs >= endMs)
                    return;
                nextChangeMs = endMs;
            }
            // bootPicture 0 is labelled 1, and currentStatic 2 is labelled 1; currentStatic 1 is
            // the downloaded static text or picture.
            drawStoredPicture(painter, s, s.bootPicture + 1);
            return;
        }
        if (!switchedOn || !s.staticShown || s.currentStatic == 0)
            return;
        if (s.currentStatic >= 2) {
            drawStoredPicture(painter, s, s.currentStatic - 1);
            return;
        }
        QByteArray key;
        int x = 0;
        int y = 0;
        if (s.staticIsText) {
            const StaticText& t = s.staticText;
            // The text key packs font, spacing and attribute as single bytes ahead of the text.
            // The picture key writes its sizes as decimals with commas, so they cannot run into
            // the dots.
            key = QByteArray("T") + char(t.font) + char(t.spacing) + char(t.attribute) + t.text;
            x = t.offset;
            y = t.vertical;
            if (key != staticKey) {
                const DotMask mask = textMask(t.text, t.font == 0 ? kLargeCell : kSmallCell, t.spacing);
                paintMask(mask, backdropOf(t.attribute & 0x1F), staticStyle(t.attribute), staticImage, scratch);
            }
            summary
                << QStringLiteral("静止文字 %1 行，位置 %2,%3").arg(textLines(t.text).size()).arg(x).arg(y);
        } else {
            const StaticPicture& p = s.staticPicture;
            key = QByteArray("P") + QByteArray::number(p.bytesPerRow) + ',' + QByteArray::number(p.height) +
                  ',' + char(p.attribute) + p.dots;
            x = p.x;
            y = p.y;
            if (key != staticKey) {
                unpackRows(p.dots, p.bytesPerRow, p.height, staticMask);
                paintMask(staticMask, backdropOf(p.attribute & 0x1F), staticStyle(p.attribute), staticImage, scratch);
            }
            summary << QStringLiteral("静止图片 %1×%2，位置 %3,%4")
                           .arg(p.bytesPerRow * 8)
                           .arg(p.height)
                           .arg(x)
                           .arg(y);
        }
        staticKey = key;
        // Drawn one dot up and to the left, so the margin holds the outline and mask dot (0, 0)
        // lands on (x, y).
        painter.drawImage(x - 1, y - 1, staticImage);
    }

    // Stored pictures live in the device's own memory; the line never carried their dots.
    void drawStoredPicture(QPainter& painter, const DeviceState& s, int number)
    {
        // Only the position and attribute of the last static picture are used; the box is a fixed
        // 256 x 64 placeholder labelled with the number.
        const StaticPicture& p = s.staticPicture;
        const QRect box(p.x, p.y, 256, 64);
        const Backdrop backdrop = backdropOf(p.attribute & 0x1F);
        if (!backdrop.none)
            painter.fillRect(box, QColor::fromRgba(backdrop.premultiplied));
        painter.setPen(QPen(QColor(kLevels[0]), 2, Qt::DashLine));
        painter.drawRect(box.adjusted(1, 1, -1, -1));
        QFont font(QStringLiteral("WenQuanYi Zen Hei"));
        font.setPixelSize(24);
        painter.setFont(font);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("存储图文 %1").arg(number));
        summary << QStringLiteral("存储图文 %1").arg(number);
    }

    void buildStrip(const std::vector<Segment>& segments, const QRgb colour)
    {
        // The strip is rebuilt from scratch. Characters that repeat in it share one painted image
        // through painted, keyed like the glyph book.
        strip = Strip{};
        const Backdrop none;
        const DotStyle style{colour, false};
        QHash<quint32, QImage> painted;
        auto add = [&](const QImage& image) {
            strip.pieces.push_back({strip.width, image});
            strip.width += image.width();
            strip.height = std::max(strip.height, image.height());
        };
        for (const Segment& segment : segments) {
            if (segment.message) {
                // Each message cell becomes its own piece; the copy drops paintMask's one-dot
                // margin, which stays transparent when there is no outline.
                for (const DotMask& cell : messageCells(segment.bytes, segment.cell))
                    add(paintMask(cell, none, style).copy(1, 1, cell.width, cell.height));
                continue;
            }
            for (const auto& line : textLines(segment.bytes)) {
                for (int code : line) {
                    const quint32 key = quint32(code) | (quint32(segment.cell) << 16);
                    auto it = painted.find(key);
                    if (it == painted.end()) {
                        const DotMask& glyph = glyphs.glyph(code, segment.cell);
                        it = painted.insert(
                            key, paintMask(glyph, none, style).copy(1, 1, glyph.width, glyph.height));
                    }
                    add(*it);
                }
            }
        }
    }

    void drawScroll(QPainter& painter, const DeviceState& s, qint64 nowMs)
    {
        if (!s.captionOn || !(s.displayItems & kShowScroll))
            return;
        const std::vector<Segment> segments = scrollSegments(s);
        const ScrollParameters& p = s.scroll;
        // Brightness 3 over background 13 is how the device is told to draw yellow characters.
        const bool yellow = p.brightness == 3 && p.background == 13;
        // Any other brightness picks kLevels by value, and values above 3 are drawn at level 3.
        const QRgb colour = yellow ? kYellow : kLevels[std::min<size_t>(p.brightness, 3)];
        // The key holds the colour and, for each segment, its kind, cell, length and bytes; the
        // length before ':' keeps two segments from reading the same as one.
        QByteArray key = QByteArray::number(colour);
        for (const Segment& segment : segments)
            key += QByteArray(segment.message ? "M" : "T") + char(segment.cell) +
                   QByteArray::number(segment.bytes.size()) + ':' + segment.bytes;
        if (key != scrollKey) {
            buildStrip(segments, colour);
            scrollKey = key;
        }
        if (strip.width == 0)
            return;

        // right is one past the active area (768). The window starts at the scroll offset, but no
        // further right than that.
        const int right = raster.active.right() + 1;
        const int left = std::min<int>(p.offset, right);
        // Dots per millisecond come from fields per second: PAL at speed 8 gives 16 * 50 / 9000,
        // about 0.089. A pass lasts until the strip's right end has crossed the window, so a
        // 480-dot strip from offset 0 takes ceil((768 + 480) * 9000 / 800) = 14040 ms.
        const double dotsPerMs = kDotsPerFieldAtSpeed0 * raster.fieldsPerSecond / ((p.speed + 1) * 1000.0);
        const qint64 passDots = (right - left) + strip.width;
        const qint64 passMs = std::max<qint64>(1, qint64(std::ceil(double(passDots) / dotsPerMs)));
        // Time counts from the last scroll start; a frame before that instant shows the first
        // instant.
        const qint64 elapsed = std::max<qint64>(0, nowMs - s.scrollStartMs);
        const int passes = passesOf(p.countCode);
        qint64 phaseMs = 0;
        int pass = 0;
        if (passes == 0) {
            phaseMs = elapsed % passMs;
            pass = int(elapsed / passMs);
        } else {
            const qint64 runMs = passes * passMs;
            qint64 t = elapsed;
            // With an interval, passes and pause repeat in cycles of the run plus intervalSeconds.
            // During the pause nothing is drawn, and the pause's end becomes the next change.
            // Without an interval, the caption is gone once all passes have run.
            if (s.intervalOn && p.intervalSeconds > 0) {
                const qint64 cycleMs = runMs + qint64(p.intervalSeconds) * 1000;
                t = elapsed % cycleMs;
                if (t >= runMs) {
                    nextChangeMs = nowMs + (cycleMs - t);
                    summary << QStringLiteral("滚动间歇，%1 秒后再滚动").arg((cycleMs - t + 999) / 1000);
                    return;
                }
            } else if (t >= runMs) {
                summary << QStringLiteral("滚动已滚完 %1 遍").arg(passes);
                return;
            }
            phaseMs = t % passMs;
            pass = int(t / passMs);
        }
        // Only a caption that is actually drawn while moving sets moving.
        moving = true;
        summary << (passes == 0 ? QStringLiteral("滚动中（不停滚动）")
                                : QStringLiteral("滚动中，第 %1/%2 遍").arg(pass + 1).arg(passes));

        const int top = p.vertical;
        // Yellow text has no bar. Any other bar spans the window and reaches barTop above and
        // barBottom below the tallest piece.
        const Backdrop backdrop = yellow ? Backdrop{} : backdropOf(p.background);
        if (!backdrop.none)
            painter.fillRect(QRect(left, top - p.barTop, right - left, p.barTop + strip.height + p.barBottom),
                             QColor::fromRgba(backdrop.premultiplied));
        // The strip's left end starts at the window's right edge and moves left, so at phase 0
        // none of it is visible yet.
        const qint64 travelled = qint64(double(phaseMs) * dotsPerMs);
        const qint64 start = right - travelled;
        painter.save();
        painter.setClipRect(QRect(left, 0, right - left, raster.lines));
        // Only the pieces inside the window are drawn: a long caption costs no more than a short one.
        auto first = std::upper_bound(strip.pieces.begin(), strip.pieces.end(), left - start,
                                      [](qint64 v, const Piece& piece) { return v < piece.left; });
        // upper_bound finds the first piece that starts right of the window's left edge in strip
        // coordinates. Stepping back one keeps the piece that straddles that edge; pieces are in
        // left order because buildStrip appends them that way.
        if (first != strip.pieces.begin())
            --first;
        // Drawing stops at the first piece that starts past the right edge, and the clip trims
        // pieces that are only partly inside.
        for (auto it = first; it != strip.pieces.end() && start + it->left < right; ++it)
            painter.drawImage(int(start + it->left), top, it->image);
        painter.restore();
    }
};

MonitorRenderer::MonitorRenderer(VideoStandard standard) : d(std::make_unique<Impl>())
{
    d->raster = rasterOf(standard);
    // The base test picture is drawn once per standard; empty is the finished frame with no
    // caption keyed on.
    d->base = testPicture(d->raster);
    d->empty = d->base.copy();
    veil(d->empty, d->raster.active);
    drawCornerMarks(d->empty, d->raster.shown);
}

MonitorRenderer::~MonitorRenderer() = default;

const Raster& MonitorRenderer::raster() const
{
    return d->raster;
}

const QImage& MonitorRenderer::render(const DeviceState& state, qint64 nowMs)
{
    // These are reset before drawing because the draw steps only ever set or append them.
    d->moving = false;
    d->nextChangeMs.reset();
    d->summary.clear();
    // The last frame's memory serves again unless someone still holds that frame.
    if (d->frame.size() == d->base.size() && d->frame.format() == d->base.format() && d->frame.isDetached())
        std::memcpy(d->frame.bits(), d->base.constBits(), size_t(d->base.sizeInBytes()));
    else
        d->frame = d->base.copy();
    {
        QPainter painter(&d->frame);
        // Scroll is painted after static, so it covers the static caption where they overlap. The
        // veil comes after both, so caption dots outside the active area are dimmed too.
        d->drawStatic(painter, state, nowMs);
        d->drawScroll(painter, state, nowMs);
    }
    veil(d->frame, d->raster.active);
    drawCornerMarks(d->frame, d->raster.shown);
    // A switched-off caption is reported even when nothing else is, so the summary then names only
    // that.
    if (!state.captionOn)
        d->summary << QStringLiteral("字幕已关闭");
    return d->frame;
}

bool MonitorRenderer::moving() const
{
    return d->moving;
}

std::optional<qint64> MonitorRenderer::nextChangeMs() const
{
    return d->nextChangeMs;
}

QString MonitorRenderer::summary() const
{
    // Parts of the summary are joined with a full-width semicolon; with no parts, the fixed text
    // is returned.
    return d->summary.isEmpty() ? QStringLiteral("无字幕") : d->summary.join(QStringLiteral("；"));
}

const QImage& MonitorRenderer::emptyFrame() const
{
    // Stays the same for the renderer's life, since render never writes to it.
    return d->empty;
}

} // namespace preview
