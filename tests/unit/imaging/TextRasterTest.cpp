/*
 * Tests how text is rasterised onto a WorkCanvas. RenderStaticText stacks lines with spacing and
 * cuts the width after the ink in steps of 16. RenderMessageText makes a strip one cell high and a
 * whole number of cells wide. EditLines reads back the lines a text document shows after its own
 * wrapping, and TransposeVertical turns lines into right-to-left columns. Each render replaces the
 * canvas content and size, so one fixture canvas serves several renders; a refused render leaves
 * it empty.
 */
#include "imaging/TextRaster.h"
#include "imaging/WorkCanvas.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include <vector>

namespace {

// Every expected pixel size comes from this family's glyph metrics, so the numbers hold only when
// it is installed.
const QString kFont = QStringLiteral("WenQuanYi Zen Hei");
const QString kGuo = QStringLiteral("国");

class TextRasterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Failing here stops the test body, so a missing font shows as one clear failure rather
        // than many wrong sizes.
        ASSERT_TRUE(QFontDatabase::families().contains(kFont)) << "fonts-wqy-zenhei is not installed";
    }

    // Braced initialisation fills the style's fields in declaration order, so these helpers depend
    // on that order.
    StaticTextStyle staticStyle(int size = 48, int spacing = 5, int shift = 0, int extra = 0) const
    {
        return {kFont, size, spacing, shift, extra, false};
    }
    MessageTextStyle messageStyle(int cellSize = 48, int sizeChange = 0, int shift = 0) const
    {
        return {kFont, cellSize, sizeChange, shift, false};
    }

    WorkCanvas m_canvas;
};

// Any pixel that is not pure white counts as ink, so smoothed grey edges count too.
bool rowHasInk(const WorkCanvas& canvas, int y)
{
    for (int x = 0; x < canvas.width(); ++x) {
        if (canvas.colourValue(x, y) != 0xFFFFFF)
            return true;
    }
    return false;
}

// First and last inked row within [from, to), or {-1, -1}.
std::pair<int, int> inkRows(const WorkCanvas& canvas, int from, int to)
{
    int first = -1;
    int last = -1;
    for (int y = from; y < to; ++y) {
        if (rowHasInk(canvas, y)) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return {first, last};
}

// Only pure black counts here, unlike rowHasInk, so grey edges never move the result; -1 means
// there is no black pixel.
int rightmostBlack(const WorkCanvas& canvas)
{
    int rightmost = -1;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.colourValue(x, y) == 0)
                rightmost = std::max(rightmost, x);
    return rightmost;
}

int inkCount(const WorkCanvas& canvas)
{
    int count = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            count += canvas.colourValue(x, y) != 0xFFFFFF;
    return count;
}

// One empty line still renders at the minimum width of 16 and one line height of 48, with no
// spacing after the last line. An extra height of 7 gives 55.
TEST_F(TextRasterTest, EmptyStaticTextIsABlankPicture)
{
    QTextDocument empty;
    const QStringList lines = EditLines(&empty);
    EXPECT_EQ(lines, QStringList{QString()});

    ASSERT_TRUE(RenderStaticText(m_canvas, lines, staticStyle(48, 5, 0, 0)).ok());
    EXPECT_EQ(m_canvas.size(), QSize(16, 48));
    EXPECT_EQ(inkCount(m_canvas), 0);

    ASSERT_TRUE(RenderStaticText(m_canvas, lines, staticStyle(48, 5, 0, 7)).ok());
    EXPECT_EQ(m_canvas.size(), QSize(16, 55));
}

// Each line is drawn with its top at (S + L) x i + V. Rendering one character on line 0, 1 or 2 of
// three shows where each line starts, whatever the glyph's own position in its cell.
TEST_F(TextRasterTest, ThreeLinesAt48WithSpacing5StartEvery53Rows)
{
    // The height is 3 x 48 + 2 x 5 = 154 whatever the shift, because spacing only goes between
    // lines and a shift moves ink without growing the canvas.
    const QStringList onLine[] = {{kGuo, {}, {}}, {{}, kGuo, {}}, {{}, {}, kGuo}};
    for (int shift : {0, 7}) {
        int firstInk[3];
        for (int line = 0; line < 3; ++line) {
            ASSERT_TRUE(RenderStaticText(m_canvas, onLine[line], staticStyle(48, 5, shift)).ok());
            EXPECT_EQ(m_canvas.size(), QSize(48, 154));
            firstInk[line] = inkRows(m_canvas, 0, 154).first;
        }
        SCOPED_TRACE(shift);
        ASSERT_GE(firstInk[0], shift);
        EXPECT_EQ(firstInk[1], firstInk[0] + 53);
        EXPECT_EQ(firstInk[2], firstInk[0] + 106);
        if (shift == 0) {
            ASSERT_TRUE(RenderStaticText(m_canvas, onLine[0], staticStyle(48, 5, 7)).ok());
            EXPECT_EQ(inkRows(m_canvas, 0, 154).first, firstInk[0] + 7);
        }
    }

    // Extra height adds rows at the bottom only (room for a font that sits low in its cell).
    ASSERT_TRUE(RenderStaticText(m_canvas, onLine[0], staticStyle(48, 5, 0, 20)).ok());
    EXPECT_EQ(m_canvas.size(), QSize(48, 174));
    EXPECT_EQ(inkRows(m_canvas, 0, 174).first, inkRows(m_canvas, 0, 53).first);
    EXPECT_EQ(inkRows(m_canvas, 53, 174), std::make_pair(-1, -1));
}

TEST_F(TextRasterTest, UpwardShiftCutsTheTopOfTheFirstLine)
{
    ASSERT_TRUE(RenderStaticText(m_canvas, {kGuo}, staticStyle(48, 5, 0)).ok());
    // The glyph must start below row 0 with no shift, so any ink on row 0 after the shift can only
    // come from moving it up.
    ASSERT_GT(inkRows(m_canvas, 0, 48).first, 0);
    const int fullInk = inkCount(m_canvas);

    ASSERT_TRUE(RenderStaticText(m_canvas, {kGuo}, staticStyle(48, 5, -20)).ok());
    // The canvas keeps its 48 rows, and the part moved above row 0 is lost.
    EXPECT_EQ(m_canvas.height(), 48);
    EXPECT_TRUE(rowHasInk(m_canvas, 0));
    EXPECT_LT(inkCount(m_canvas), fullInk);
}

struct TrimWidthCase
{
    const char16_t* text;
    int size;
    int width;
};

class StaticWidthTest : public TextRasterTest, public ::testing::WithParamInterface<TrimWidthCase>
{
};

// A Chinese character advances one em and inks most of it, so n characters at S pixels end in the
// last 16 columns before n x S (rounded up to 16).
TEST_P(StaticWidthTest, CanvasIsCutAfterTheInkInSteps16)
{
    const TrimWidthCase c = GetParam();
    ASSERT_TRUE(RenderStaticText(m_canvas, {QString::fromUtf16(c.text)}, staticStyle(c.size)).ok());
    EXPECT_EQ(m_canvas.width(), c.width);
    const int rightmost = rightmostBlack(m_canvas);
    EXPECT_GE(rightmost, c.width - 16);
    EXPECT_LT(rightmost, c.width);
}

// Five characters at 40 end near column 200, which rounds up to 208. A single character at 48 is
// already a multiple of 16.
INSTANTIATE_TEST_SUITE_P(Cases, StaticWidthTest,
                         ::testing::Values(TrimWidthCase{u"国", 48, 48}, TrimWidthCase{u"国国", 48, 96},
                                           TrimWidthCase{u"国国国", 16, 48},
                                           TrimWidthCase{u"国国国国国", 40, 208}));

TEST_F(TextRasterTest, TrailingSpacesAddNoWidth)
{
    // The width follows the last ink, so 3000 trailing spaces leave the canvas one character wide.
    ASSERT_TRUE(RenderStaticText(m_canvas, {kGuo + QString(3000, u' ')}, staticStyle(48)).ok());
    EXPECT_EQ(m_canvas.size(), QSize(48, 48));
}

TEST_F(TextRasterTest, SmoothedEdgesAreGreyNeverColoured)
{
    ASSERT_TRUE(
        RenderStaticText(m_canvas, {QStringLiteral("国Ag"), QStringLiteral("文字")}, staticStyle(33)).ok());
    int grey = 0;
    for (int y = 0; y < m_canvas.height(); ++y) {
        for (int x = 0; x < m_canvas.width(); ++x) {
            const QRgb p = m_canvas.image().pixel(x, y);
            // Every pixel must have equal red, green and blue. The grey count takes the in-between
            // levels, and at least one must exist beside some pure black.
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
            grey += (p & 0xFFFFFF) != 0 && (p & 0xFFFFFF) != 0xFFFFFF;
        }
    }
    EXPECT_GT(grey, 0);
    EXPECT_GE(rightmostBlack(m_canvas), 0);
}

// Ink is counted as non-white pixels, so the bold render must cover strictly more of them.
TEST_F(TextRasterTest, BoldInksMore)
{
    StaticTextStyle bold = staticStyle(32);
    ASSERT_TRUE(RenderStaticText(m_canvas, {QStringLiteral("文字")}, staticStyle(32)).ok());
    const int regular = inkCount(m_canvas);
    bold.bold = true;
    ASSERT_TRUE(RenderStaticText(m_canvas, {QStringLiteral("文字")}, bold).ok());
    EXPECT_GT(inkCount(m_canvas), regular);
}

TEST_F(TextRasterTest, CharacterSizeOfZeroOrLessIsRefused)
{
    for (int size : {0, -1, -48}) {
        // The canvas is given a size first, so finding it empty afterwards shows that the refusal
        // cleared it.
        m_canvas.reset({16, 16});
        const RenderResult result = RenderStaticText(m_canvas, {kGuo}, staticStyle(size));
        EXPECT_EQ(result.error, QStringLiteral("字符点阵必须大于0")) << size;
        EXPECT_TRUE(m_canvas.isEmpty());
    }
}

TEST_F(TextRasterTest, TextTooLargeForAnyCanvasIsRefusedWithoutDrawing)
{
    const QString refused =
        QStringLiteral("字符太多或字符点阵太大，无法转换成图片，请减少字符数或减小字符点阵");
    EXPECT_EQ(RenderStaticText(m_canvas, {kGuo}, staticStyle(5000)).error, refused);
    // 3000 lines of 60 characters at 560 pixels reach the same refusal through the line count and
    // length instead of one huge glyph.
    EXPECT_EQ(RenderStaticText(m_canvas, QStringList(3000, QString(60, u'国')), staticStyle(560)).error,
              refused);
    EXPECT_TRUE(m_canvas.isEmpty());
}

// The holder wraps at its own width, the message editor does not wrap: the same typed line gives
// three displayed lines in one and a single line in the other.
TEST_F(TextRasterTest, EditLinesFollowsTheFieldsOwnWrapping)
{
    QFont font(kFont);
    font.setPixelSize(20);
    const QString typed = QStringLiteral("国国国国国国国国国国\nAB");

    QTextEdit holder;
    holder.setFont(font);
    holder.document()->setDocumentMargin(0);
    holder.setLineWrapMode(QTextEdit::FixedPixelWidth);
    // Four characters take 80 of the 90 pixels and a fifth would need 100, so the ten typed
    // characters wrap as 4, 4 and 2.
    holder.setLineWrapColumnOrWidth(90); // four characters of 20 pixels fit
    holder.setPlainText(typed);
    const QStringList wrapped = EditLines(holder.document());
    EXPECT_EQ(wrapped, (QStringList{QStringLiteral("国国国国"), QStringLiteral("国国国国"),
                                    QStringLiteral("国国"), QStringLiteral("AB")}));

    QPlainTextEdit editor;
    editor.setFont(font);
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.resize(90, 200);
    editor.show();
    // The trailing newline gives a final empty line, which EditLines keeps.
    editor.setPlainText(typed + QStringLiteral("\n"));
    EXPECT_EQ(EditLines(editor.document()),
              (QStringList{QStringLiteral("国国国国国国国国国国"), QStringLiteral("AB"), QString()}));

    // Each wrapped part is its own rendered line.
    ASSERT_TRUE(RenderStaticText(m_canvas, wrapped, staticStyle(20, 3)).ok());
    // Four lines of 20 with 3 between give 4 x 23 - 3 = 89 rows. The widest part, four characters,
    // is 80 columns, already a multiple of 16.
    EXPECT_EQ(m_canvas.height(), 4 * 23 - 3);
    EXPECT_EQ(m_canvas.width(), 80);
}

TEST_F(TextRasterTest, EditLinesOfAWidgetWrappingAtItsWidth)
{
    QFont font(kFont);
    font.setPixelSize(20);
    QTextEdit shown;
    shown.setFont(font);
    shown.document()->setDocumentMargin(0);
    // With no frame, margin or vertical scroll bar, the text gets the whole 70 pixels. Three
    // 20-pixel characters fit and four would need 80, so seven characters split as 3, 3 and 1.
    shown.setFrameStyle(QFrame::NoFrame);
    shown.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shown.resize(70, 300);
    shown.show();
    shown.setPlainText(QStringLiteral("国国国国国国国"));
    EXPECT_EQ(EditLines(shown.document()),
              (QStringList{QStringLiteral("国国国"), QStringLiteral("国国国"), kGuo}));
}

struct MessageCase
{
    const char* font;
    int cellSize;
    const char16_t* text;
    QSize strip;
};

class MessageStripTest : public TextRasterTest, public ::testing::WithParamInterface<MessageCase>
{
};

TEST_P(MessageStripTest, StripIsOneCellHighAndCutInWholeCells)
{
    const MessageCase c = GetParam();
    MessageTextStyle style = messageStyle(c.cellSize);
    style.family = QString::fromLatin1(c.font);
    ASSERT_TRUE(RenderMessageText(m_canvas, {QString::fromUtf16(c.text)}, style).ok());
    EXPECT_EQ(m_canvas.size(), c.strip);
}

// An empty text still yields one blank cell, never a strip of zero width.
INSTANTIATE_TEST_SUITE_P(Cases, MessageStripTest,
                         // Two half-width letters fill one cell in a font whose Latin letters are half
                         // an em wide; proportional letters are wider than that.
                         ::testing::Values(MessageCase{"WenQuanYi Zen Hei Mono", 48, u"AB", {48, 48}},
                                           MessageCase{"WenQuanYi Zen Hei Mono", 32, u"AB", {32, 32}},
                                           MessageCase{"WenQuanYi Zen Hei", 48, u"AB", {96, 48}},
                                           MessageCase{"WenQuanYi Zen Hei", 48, u"国国国", {144, 48}},
                                           MessageCase{"WenQuanYi Zen Hei", 32, u"国国国", {96, 32}},
                                           MessageCase{"WenQuanYi Zen Hei", 48, u"", {48, 48}}));

TEST_F(TextRasterTest, TwoMessageLinesShareTheStripAt24Pixels)
{
    // Two lines split the 48-row cell into halves of 24. The lone character's ink is between 16
    // and 24 rows high, starts 24 rows lower on the second line, and stays left of column 24.
    ASSERT_TRUE(RenderMessageText(m_canvas, {kGuo, {}}, messageStyle(48)).ok());
    EXPECT_EQ(m_canvas.size(), QSize(48, 48));
    const auto upper = inkRows(m_canvas, 0, 48);
    ASSERT_TRUE(RenderMessageText(m_canvas, {{}, kGuo}, messageStyle(48)).ok());
    const auto lower = inkRows(m_canvas, 0, 48);
    ASSERT_GE(upper.first, 0);
    // One 24-pixel character per line, the second 24 rows below the first.
    EXPECT_EQ(lower.first, upper.first + 24);
    EXPECT_LE(upper.second - upper.first + 1, 24);
    EXPECT_GE(upper.second - upper.first + 1, 16);
    EXPECT_LT(rightmostBlack(m_canvas), 24);
}

TEST_F(TextRasterTest, SizeChangeAndShiftOfAMessage)
{
    ASSERT_TRUE(RenderMessageText(m_canvas, {kGuo}, messageStyle(48)).ok());
    const auto normal = inkRows(m_canvas, 0, 48);
    const int normalInk = inkCount(m_canvas);

    // A change of -20 draws the character at 28 pixels, so its black stays left of column 28 and
    // it inks less.
    ASSERT_TRUE(RenderMessageText(m_canvas, {kGuo}, messageStyle(48, -20)).ok());
    EXPECT_LT(inkCount(m_canvas), normalInk);
    EXPECT_LT(rightmostBlack(m_canvas), 28);

    // A shift of -5 moves the ink up by exactly 5 rows.
    ASSERT_TRUE(RenderMessageText(m_canvas, {kGuo}, messageStyle(48, 0, -5)).ok());
    EXPECT_EQ(inkRows(m_canvas, 0, 48).first, normal.first - 5);
}

struct HeightCase
{
    int cellSize;
    int lines;
    int sizeChange;
    QString error;
};

class MessageHeightTest : public TextRasterTest, public ::testing::WithParamInterface<HeightCase>
{
};

// The cases fit a character height of cell size / lines + size change, with integer division. 48 /
// 4 - 12 = 0 and 32 / 5 - 7 = -1 are refused, while 32 / 33 = 0 needs the +1 to pass; the message
// quotes that height. The canvas is empty exactly when the render is refused.
TEST_P(MessageHeightTest, CharacterHeightOfZeroOrLessIsRefused)
{
    const HeightCase c = GetParam();
    const RenderResult result = RenderMessageText(m_canvas, QStringList(c.lines, QStringLiteral("A")),
                                                  messageStyle(c.cellSize, c.sizeChange));
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(m_canvas.isEmpty(), !c.error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageHeightTest,
    ::testing::Values(
        HeightCase{48, 4, -11, {}},
        HeightCase{48, 4, -12,
                   QStringLiteral("字符行数太多或缩小量太大，字符高度不能小于1像素，当前字符高度为0像素")},
        HeightCase{32, 5, -7,
                   QStringLiteral("字符行数太多或缩小量太大，字符高度不能小于1像素，当前字符高度为-1像素")},
        HeightCase{32, 33, 0,
                   QStringLiteral("字符行数太多或缩小量太大，字符高度不能小于1像素，当前字符高度为0像素")},
        HeightCase{32, 33, 1, {}}));

struct TransposeCase
{
    QStringList lines;
    QString rows;
};

class TransposeTest : public ::testing::TestWithParam<TransposeCase>
{
};

TEST_P(TransposeTest, ColumnsBecomeRowsReadRightToLeft)
{
    EXPECT_EQ(TransposeVertical(GetParam().lines), GetParam().rows);
}

// The last line becomes the first column. Output row i collects character i of every line, padding
// shorter lines with a space, and rows are joined with CR LF. A line holding a Chinese character
// has its half-width characters and its padding made full-width, as the ideographic spaces and the
// full-width a in the fifth case show.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransposeTest,
    ::testing::Values(TransposeCase{{QStringLiteral("AB"), QStringLiteral("CD")}, QStringLiteral("CA\r\nDB")},
                      TransposeCase{{QStringLiteral("AB"), QStringLiteral("C")}, QStringLiteral("CA\r\n B")},
                      TransposeCase{{QStringLiteral("AB")}, QStringLiteral("A\r\nB")},
                      TransposeCase{{QString()}, QString()},
                      // A line with a Chinese character has its half-width characters, padding included, made
                      // full-width; a line without keeps them.
                      TransposeCase{{QStringLiteral("中a"), QStringLiteral("b c"), QStringLiteral("文")},
                                    QStringLiteral("文b中\r\n　\u0020ａ\r\n　c　")},
                      TransposeCase{{QStringLiteral("春眠"), QStringLiteral("不觉晓")},
                                    QStringLiteral("不春\r\n觉眠\r\n晓　")}));

} // namespace
