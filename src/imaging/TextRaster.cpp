#include "imaging/TextRaster.h"

#include "common/TextFile.h"
#include "imaging/WorkCanvas.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const QString kSixSpaces = QStringLiteral("      ");

// A canvas above this many pixels (128 MB) would only be refused by every user's limits after a long
// wait; text that needs one is refused at once.
constexpr qint64 kMaxCanvasPixels = qint64(32) << 20;
constexpr int kMaxCharacterSize = 4096;

// A character counts one whatever its encoding, including those outside the basic plane.
qint64 characterCount(QStringView text)
{
    qint64 count = 0;
    for (const QChar c : text)
        count += c.isLowSurrogate() ? 0 : 1;
    return count;
}

qint64 longestLine(const QStringList& lines)
{
    qint64 longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, characterCount(line));
    return longest;
}

QFont textFont(const QString& family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Grey smoothing only: coloured subpixel fringes would be judged by their blue part first.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Ink can reach no further right than the text's advance plus a glyph's overhang. Drawing on a
// canvas cut there leaves every pixel that trimming keeps unchanged, and a line that ends in many
// spaces does not cost a canvas as wide as its character count.
qint64 inkReach(const QFontMetrics& metrics, const QStringList& lines, int pixelSize)
{
    qint64 reach = 0;
    for (const QString& line : lines) {
        QStringView text(line);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        reach = std::max(reach, qint64(metrics.horizontalAdvance(text.toString())) + text.size());
    }
    return reach + metrics.maxWidth() + pixelSize + 16;
}

bool prepareCanvas(WorkCanvas& canvas, qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0 || width * height > kMaxCanvasPixels)
        return false;
    return canvas.reset(QSize(int(width), int(height)));
}

} // namespace

QStringList EditLines(const QTextDocument* document)
{
    QStringList lines;
    if (document != nullptr) {
        QAbstractTextDocumentLayout* layout = document->documentLayout();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            layout->blockBoundingRect(block);
            const QString text = block.text();
            const QTextLayout* blockLayout = block.layout();
            if (blockLayout == nullptr || blockLayout->lineCount() == 0) {
                lines << text;
                continue;
            }
            for (int i = 0; i < blockLayout->lineCount(); ++i) {
                const QTextLine line = blockLayout->lineAt(i);
                QString part = text.mid(line.textStart(), line.textLength());
                // A line ended by a manual line break carries the break character itself.
                if (part.endsWith(QChar::LineSeparator))
                    part.chop(1);
                lines << part;
            }
        }
    }
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

RenderResult RenderStaticText(WorkCanvas& canvas, const QStringList& lines, const StaticTextStyle& style)
{
    canvas.clear();
    if (style.size <= 0)
        return {TextSizeMessage.toString()};
    if (style.size > kMaxCharacterSize)
        return {TextTooLargeMessage.toString()};

    const QStringList text = lines.isEmpty() ? QStringList{QString()} : lines;
    const qint64 size = style.size;
    const qint64 pitch = size + style.lineSpacing;
    const qint64 height = pitch * text.size() + style.extraHeight - style.lineSpacing;
    if (height <= 0)
        return {TextSizeMessage.toString()};

    const QFont font = textFont(style.family, style.size, style.bold);
    const QFontMetrics metrics(font);
    const qint64 width = std::min((longestLine(text) + 6) * size, inkReach(metrics, text, style.size));
    if (!prepareCanvas(canvas, width, height))
        return {TextTooLargeMessage.toString()};

    QPainter painter(canvas.paintDevice());
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qint64 top = pitch * i + style.shift;
        painter.drawText(QPointF(0, double(top + metrics.ascent())), text[i] + kSixSpaces);
    }
    painter.end();
    TrimToInk(canvas, 16);
    return {};
}

RenderResult RenderMessageText(WorkCanvas& canvas, const QStringList& lines, const MessageTextStyle& style)
{
    canvas.clear();
    if (style.cellSize <= 0)
        return {TextSizeMessage.toString()};

    QStringList text = lines.isEmpty() ? QStringList{QString()} : lines;
    text.last() += kSixSpaces;
    const qint64 characterHeight = style.cellSize / text.size() + style.sizeChange;
    if (characterHeight <= 0)
        return {MessageHeightMessage.toString() + QString::number(characterHeight) + QStringLiteral("像素")};
    if (characterHeight > kMaxCharacterSize)
        return {TextTooLargeMessage.toString()};

    const QFont font = textFont(style.family, int(characterHeight), style.bold);
    const QFontMetrics metrics(font);
    const qint64 width =
        std::min(longestLine(text) * style.cellSize, inkReach(metrics, text, int(characterHeight)));
    if (!prepareCanvas(canvas, width, style.cellSize))
        return {TextTooLargeMessage.toString()};

    // Each line break goes back to the left edge, one line height lower. The line height is the
    // font's em height, the character height itself: n lines of height C div n then share the strip as
    // the devices expect. Classic Chinese screen fonts are one em high anyway; the CJK fonts usually
    // installed on Linux declare 1.25 to 1.45 em, which would push the second of two lines half out of
    // the strip.
    QPainter painter(canvas.paintDevice());
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qint64 top = style.shift + characterHeight * i;
        painter.drawText(QPointF(0, double(top + metrics.ascent())), text[i]);
    }
    painter.end();
    TrimToInk(canvas, style.cellSize);
    return {};
}

QString TransposeVertical(const QStringList& lines)
{
    std::vector<std::u32string> columns;
    size_t longest = 0;
    for (const QString& line : lines) {
        columns.push_back(line.toStdU32String());
        longest = std::max(longest, columns.back().size());
    }

    for (size_t i = 0; i < columns.size(); ++i) {
        std::u32string& chars = columns[i];
        const bool doubleByte = size_t(TextFile::encodedLength(lines[qsizetype(i)])) > chars.size();
        chars.resize(longest, U' ');
        if (!doubleByte)
            continue;
        // Half-width forms beside Chinese characters would break the columns apart.
        for (char32_t& c : chars) {
            if (c == U' ')
                c = U'\u3000';
            else if (c > 0x20 && c < 0x7F)
                c += 0xFEE0;
        }
    }

    QStringList rows;
    for (size_t c = 0; c < longest; ++c) {
        std::u32string row;
        for (auto line = columns.rbegin(); line != columns.rend(); ++line)
            row += (*line)[c];
        rows << QString::fromStdU32String(row);
    }
    return rows.join(QStringLiteral("\r\n"));
}
