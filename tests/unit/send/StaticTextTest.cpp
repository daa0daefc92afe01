/*
 * Tests two things about static text. First, WrapStaticText against a table of input, resulting
 * text, line count, longest line, scan lines, dot bytes and the too-tall and too-large flags.
 * Second, StaticParamFile: a round trip through its eleven-value CR LF format, and rejection of
 * files of any other shape.
 */
#include "send/StaticParamFile.h"
#include "send/StaticTextWrap.h"

#include "common/TextFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// n copies of one character, by default a CJK glyph.
QString chars(int n, QChar c = QChar(u'字'))
{
    return QString(n, c);
}

// count lines of length characters joined with CR LF, with no final line end.
QString lines(int count, int length, QChar c = QChar(u'字'))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(chars(length, c));
    return list.join(QLatin1String("\r\n"));
}

// The number of breaks is not stored; it is checked as lines - 1.
struct WrapCase
{
    const char* name;
    QString input;
    bool large;
    int spacing;
    QString text;
    int lines;
    int longest;
    int scanLines;
    int dotBytes;
    bool tooTall;
    bool tooLarge;
};

class Wrap : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(Wrap, LinesAndLimits)
{
    const WrapCase& c = GetParam();
    // The table implies a large line of 48 scan lines costing 288 dot bytes per glyph, wrapping at
    // 16 glyphs. A small line is 32 scan lines at 128 bytes per glyph, wrapping at 24. Spacing
    // counts only between lines, at 4 dot bytes per scan line of spacing.
    const WrappedStaticText w = WrapStaticText(c.input, c.large, c.spacing);
    EXPECT_EQ(w.text, c.text);
    EXPECT_EQ(w.lines, c.lines);
    EXPECT_EQ(w.breaks, c.lines - 1);
    EXPECT_EQ(w.longest, c.longest);
    EXPECT_EQ(w.scanLines, c.scanLines);
    EXPECT_EQ(w.dotBytes, c.dotBytes);
    EXPECT_EQ(w.tooTall(), c.tooTall);
    EXPECT_EQ(w.tooLarge(), c.tooLarge);
}

// Worked rows: ten small lines with spacing 16 give 10*32 + 9*16 = 464 scan lines and fit, while
// eleven give 11*32 + 10*16 = 512 and are too tall. Three full large lines are 13824 dot bytes and
// fit; four are 18432 and are too large. Empty input still counts as one large line of 48 scan
// lines with 0 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, Wrap,
    ::testing::Values(
        WrapCase{"SeventeenBecomeTwoLines", chars(17), true, 0, chars(16) + "\r\n" + chars(1), 2, 16, 96,
                 2 * 16 * 288, false, false},
        WrapCase{"ThirtyThreeBecomeThree", chars(33), true, 0, chars(16) + "\r\n" + chars(16) + "\r\n" + chars(1), 3,
                 16, 144, 3 * 16 * 288, false, false},
        WrapCase{"ThreeFullLargeLinesFit", lines(3, 16), true, 0, lines(3, 16), 3, 16, 144, 13824, false, false},
        WrapCase{"FourFullLargeLinesTooLarge", lines(4, 16), true, 0, lines(4, 16), 4, 16, 192, 18432, false, true},
        WrapCase{"TenSmallLinesSpacing16", lines(10, 1), false, 16, lines(10, 1), 10, 1, 464,
                 10 * 128 + 9 * 16 * 4, false, false},
        WrapCase{"ElevenSmallLinesSpacing16TooTall", lines(11, 1), false, 16, lines(11, 1), 11, 1, 512,
                 11 * 128 + 10 * 16 * 4, true, false},
        WrapCase{"FinalLineBreakDropped", chars(3) + "\r\n", true, 5, chars(3), 1, 3, 48, 3 * 288, false, false},
        WrapCase{"BlankLinesCollapsed", "A\r\n\r\n\r\n\r\nB", true, 0, "A\r\nB", 2, 1, 96, 2 * 288, false, false},
        WrapCase{"OneCharacter", "A", false, 5, "A", 1, 1, 32, 128, false, false},
        WrapCase{"SmallWrapsAt24", chars(25), false, 0, chars(24) + "\r\n" + chars(1), 2, 24, 64, 2 * 24 * 128, false,
                 false},
        WrapCase{"Empty", "", true, 5, "", 1, 0, 48, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The eleven fields are written in order, one per line, separated by CR LF with no final line end;
// horizontal false is written as 0.
TEST(StaticParams, ElevenLinesRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("user_char_cs.txt");
    StaticParams p;
    p.horizontal = false;
    p.fontIndex = 4;
    p.brightness = 2;
    p.dotSize = "40";
    p.lineSpacing = 7;
    p.horizontalOffset = 10;
    p.verticalPosition = "200";
    p.shift = 22;
    p.heightIncrease = 3;
    p.background = 12;
    p.bold = 1;
    ASSERT_TRUE(StaticParamFile::write(path, p));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "0\r\n4\r\n2\r\n40\r\n7\r\n10\r\n200\r\n22\r\n3\r\n12\r\n1");
    const auto back = StaticParamFile::read(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fontIndex, 4);
    EXPECT_EQ(back->dotSize, "40");
    EXPECT_EQ(back->verticalPosition, "200");
    EXPECT_EQ(back->shift, 22);
    EXPECT_EQ(back->background, 12);
    EXPECT_EQ(back->bold, 1);
}

// read yields nothing for a missing file, twelve lines, three lines or a non-numeric value. A
// trailing CR LF is still accepted.
TEST(StaticParams, AnyOtherFileIsIgnored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("jz_zkda_cs.txt");
    EXPECT_FALSE(StaticParamFile::read(path));
    // A valid eleven-line file, reused to build each broken variant.
    const QString eleven = "255\r\n0\r\n1\r\n32\r\n5\r\n3\r\n150\r\n20\r\n0\r\n16\r\n0";
    ASSERT_TRUE(TextFile::write(path, eleven + "\r\n9"));
    EXPECT_FALSE(StaticParamFile::read(path)); // a twelfth line
    ASSERT_TRUE(TextFile::write(path, "255\r\n0\r\n1"));
    EXPECT_FALSE(StaticParamFile::read(path));
    // Copied because replace works in place and eleven is const. Only the fifth line is the value
    // 5, so just that line becomes a word.
    ASSERT_TRUE(TextFile::write(path, QString(eleven).replace("\r\n5\r\n", "\r\nfive\r\n")));
    EXPECT_FALSE(StaticParamFile::read(path));
    ASSERT_TRUE(TextFile::write(path, eleven + "\r\n"));
    EXPECT_TRUE(StaticParamFile::read(path)); // a final line end is no twelfth line
}

} // namespace
