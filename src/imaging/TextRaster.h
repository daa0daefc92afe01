#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class QTextDocument;
class WorkCanvas;

// The lines of a multi-line field exactly as the field displays them: a field that wraps gives the
// parts of a long line that fit its width, one that does not wrap gives the typed lines. Read from
// the document's own text layout (blocks not laid out yet are laid out first), so the caller hands
// in the document of the field with the field's font and text width. Never empty: an empty field
// has one empty line.
QStringList EditLines(const QTextDocument* document);

// Static text, rendered with an installed font, for the static panel and the send panel.
struct StaticTextStyle
{
    QString family;
    int size = 48;       // S: em height in pixels
    int lineSpacing = 5; // L: pixels between lines
    int shift = 0;       // V: every line moves down by this (up when negative, cutting its top)
    int extraHeight = 0; // E: white rows added at the bottom
    bool bold = false;
};

// A graphic short message rendered into one strip of square cells.
struct MessageTextStyle
{
    QString family;
    int cellSize = 48;  // C: 48 large, 32 small
    int sizeChange = 0; // Z: added to the character height (C div lines)
    int shift = 0;      // V
    bool bold = false;
};

// Messages for text that cannot be rendered (critical icon, empty title).
inline constexpr QStringView TextSizeMessage = u"字符点阵必须大于0";
inline constexpr QStringView MessageHeightMessage =
    u"字符行数太多或缩小量太大，字符高度不能小于1像素，当前字符高度为"; // the height and "像素" follow
inline constexpr QStringView TextTooLargeMessage =
    u"字符太多或字符点阵太大，无法转换成图片，请减少字符数或减小字符点阵";

struct RenderResult
{
    QString error; // empty when the canvas holds the rendered text
    bool ok() const { return error.isEmpty(); }
};

// Draws the lines (from EditLines of the static text holder) one under another on a white canvas,
// each followed by six spaces, and trims the canvas to its ink with unit 16. The canvas is
// (S + L) x lines + E - L high.
RenderResult RenderStaticText(WorkCanvas& canvas, const QStringList& lines, const StaticTextStyle& style);

// Draws the message lines into one strip C high with a character height of (C div lines) + Z and
// trims it to its ink with unit C. The lines are the editor's lines with trailing line breaks already
// removed; the six spaces that end the message are added here, for the rendering only.
RenderResult RenderMessageText(WorkCanvas& canvas, const QStringList& lines, const MessageTextStyle& style);

// Vertical writing of displayed lines: lines are padded with spaces to the longest, a line holding
// any double-byte character has its half-width characters turned full-width, and column c of all
// lines becomes output row c, read from the last line to the first. Rows are joined with CR LF.
QString TransposeVertical(const QStringList& lines);
