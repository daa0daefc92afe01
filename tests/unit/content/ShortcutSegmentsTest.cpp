// The shortcut editor's segments, the body and readable form a store sends and records.
#include "content/Shortcut.h"

#include <gtest/gtest.h>

namespace {

// Spaced uppercase hex, so expected bodies read as byte lists.
std::string hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

struct AddCase
{
    const char* name;
    bool message;
    QString field;
    SegmentRefusal refusal;
    // An empty preview means the add was refused and nothing was stored.
    QString preview; // after the add
};

std::ostream& operator<<(std::ostream& os, const AddCase& c)
{
    return os << c.name;
}

class AddSegment : public ::testing::TestWithParam<AddCase>
{
};

TEST_P(AddSegment, GivesThePreviewLineOrTheRefusal)
{
    ShortcutSegments segments;
    const AddCase& c = GetParam();
    // The same field text goes to addMessage or addText, depending on the case.
    EXPECT_EQ(c.message ? segments.addMessage(c.field) : segments.addText(c.field), c.refusal);
    EXPECT_EQ(segments.preview(), c.preview);
    // Each case adds at most one segment, so an accepted add leaves exactly one.
    EXPECT_EQ(segments.count(), c.preview.isEmpty() ? 0 : 1);
}

// 510 characters is the longest text accepted: Text510 passes and Text511 is refused as TooLong.
const QString k510 = QString(510, u'字');

// A message number is trimmed, rounded half to even and checked against 1–30, then shown one
// lower. So 2.5 becomes 2 (Pic:1), 3.5 becomes 4 (Pic:3) and 0.5 becomes 0 (refused). Each line
// break in a text becomes one blank, so "A\r\n\r\nB" shows two blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, AddSegment,
    ::testing::Values(
        AddCase{"MessageFiveIsFour", true, "5", SegmentRefusal::None, "Pic:4\r\n"},
        AddCase{"MessageOne", true, " 1 ", SegmentRefusal::None, "Pic:0\r\n"},
        AddCase{"MessageThirty", true, "30", SegmentRefusal::None, "Pic:29\r\n"},
        AddCase{"MessageHalfToEvenDown", true, "2.5", SegmentRefusal::None, "Pic:1\r\n"},
        AddCase{"MessageHalfToEvenUp", true, "3.5", SegmentRefusal::None, "Pic:3\r\n"},
        AddCase{"MessageZero", true, "0", SegmentRefusal::BadNumber, ""},
        AddCase{"MessageThirtyOne", true, "31", SegmentRefusal::BadNumber, ""},
        AddCase{"MessageMinusThree", true, "-3", SegmentRefusal::BadNumber, ""},
        AddCase{"MessageHalfRoundsToZero", true, "0.5", SegmentRefusal::BadNumber, ""},
        AddCase{"MessageNotANumber", true, "五", SegmentRefusal::BadNumber, ""},
        AddCase{"MessageEmpty", true, "", SegmentRefusal::BadNumber, ""},
        AddCase{"TextTwoLinesJoined", false, "第一行\r\n第二行", SegmentRefusal::None, "Chr:第一行 第二行\r\n"},
        AddCase{"TextOneLineBreakIsOneBlank", false, "A\r\n\r\nB", SegmentRefusal::None, "Chr:A  B\r\n"},
        AddCase{"Text510", false, k510, SegmentRefusal::None, "Chr:" + k510 + "\r\n"},
        AddCase{"Text511", false, k510 + "A", SegmentRefusal::TooLong, ""},
        AddCase{"TextEmpty", false, "", SegmentRefusal::Empty, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortcutSegments, UndoAndClearAll)
{
    ShortcutSegments s;
    for (const char* text : {"A", "B", "C"})
        ASSERT_EQ(s.addText(QString::fromLatin1(text)), SegmentRefusal::None);
    // Undo removes only the most recent segment, and the clear that follows empties everything. An
    // undo on an empty list is harmless.
    s.undo();
    EXPECT_EQ(s.preview(), "Chr:A\r\nChr:B\r\n");
    EXPECT_EQ(s.count(), 2);
    s.clear();
    s.undo(); // nothing to undo: still empty
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.preview(), "");
    ASSERT_EQ(s.addMessage("7"), SegmentRefusal::None);
    EXPECT_EQ(s.preview(), "Pic:6\r\n");
    s.undo();
    EXPECT_TRUE(s.isEmpty());
}

TEST(ShortcutSegments, The1002ndSegmentIsRefusedAndChangesNothing)
{
    ShortcutSegments s;
    for (int i = 0; i < kMaxShortcutSegments; ++i)
        ASSERT_EQ(s.addMessage("1"), SegmentRefusal::None) << i;
    const QString full = s.preview();
    EXPECT_EQ(s.addText("A"), SegmentRefusal::Full);
    EXPECT_EQ(s.addMessage("2"), SegmentRefusal::Full);
    EXPECT_EQ(s.count(), 1001);
    // When the list is full, a refused add of either kind leaves the preview untouched. One undo
    // then frees a place.
    EXPECT_EQ(s.preview(), full);
    s.undo();
    EXPECT_EQ(s.addText("A"), SegmentRefusal::None);
}

TEST(ShortcutBody, MessageNumberFiveIsSentAsFour)
{
    ShortcutSegments s;
    s.addMessage("5");
    const ShortcutContent c = buildShortcut(s.preview(), MessageSize::Large);
    // A message segment is FE 01 followed by two bytes holding the number as shown, here 4 rather
    // than the 5 typed.
    EXPECT_EQ(hex(c.body), "FE 01 00 04");
    EXPECT_EQ(c.readable, "大号>> [图文：4] ");
}

TEST(ShortcutBody, TextAndMessageInOrderWithCaptionCodes)
{
    ShortcutSegments s;
    s.addText("中A");
    s.addMessage("30");
    s.addText("B\r\nC");
    const ShortcutContent c = buildShortcut(s.preview(), MessageSize::Small);
    // A text segment is FE 00 followed by a two-byte length of its caption bytes. Every character
    // takes two bytes, ASCII included: "中A" is 4 bytes and "B C" is 6, the line break having
    // become a blank.
    EXPECT_EQ(hex(c.body), "FE 00 00 04 D6 D0 A3 C1 FE 01 00 1D FE 00 00 06 A3 C2 A1 A1 A3 C3");
    EXPECT_EQ(c.readable, "小号>> [中A] [图文：29] [B C] ");
}

TEST(ShortcutBody, ThreeHundredCaptionBytesGiveLength012C)
{
    ShortcutSegments s;
    ASSERT_EQ(s.addText(QString(150, u'中')), SegmentRefusal::None);
    const ShortcutContent c = buildShortcut(s.preview(), MessageSize::Large);
    ASSERT_EQ(c.body.size(), 304);
    // 150 two-byte characters are 300 bytes, which is 01 2C. The body is 4 + 300 = 304 bytes, and
    // the store frame carries that as 01 30.
    EXPECT_EQ(hex(c.body.left(6)), "FE 00 01 2C D6 D0");
    EXPECT_EQ(hex(shortcutStoreFrame({0xFF, 0, {}}, 1, MessageSize::Large, int(c.body.size()), false)),
              "5A 5B FF 80 00 00 01 30 00 00");
}

TEST(ShortcutBody, SegmentMarksInAnyCaseAndOtherLinesSkipped)
{
    // Segment marks are matched without regard to case. Lines with no mark ("note") and empty
    // lines are dropped, while an empty "chr:" still gives a text segment of length zero.
    const ShortcutContent c =
        buildShortcut(QStringLiteral("CHR:A\r\nnote\r\npIc:2\r\n\r\nchr:\r\n"), MessageSize::Large);
    EXPECT_EQ(hex(c.body), "FE 00 00 02 A3 C1 FE 01 00 02 FE 00 00 00");
    EXPECT_EQ(c.readable, "大号>> [A] [图文：2] [] ");
}

TEST(ShortcutBody, TooLongForTheFrameIsToldInBytes)
{
    ShortcutSegments s;
    // 129 segments of 510 double-byte characters: 129 x (4 + 1020) bytes = 132,096.
    for (int i = 0; i < 129; ++i)
        ASSERT_EQ(s.addText(QString(510, u'中')), SegmentRefusal::None);
    const ShortcutContent c = buildShortcut(s.preview(), MessageSize::Large);
    EXPECT_EQ(c.body.size(), 132096);
    EXPECT_GT(c.body.size(), kMaxShortcutBody);
    EXPECT_TRUE(shortcutTooLongText(c.body.size()).contains(QStringLiteral("132096")));
    // 509 characters plus a line break passes, because the break counts as a single blank, giving
    // 510.
    EXPECT_TRUE(segmentTooLong(QString(511, u'a')));
    EXPECT_FALSE(segmentTooLong(QString(509, u'a') + QStringLiteral("\r\n")));
}

} // namespace
