// How much of its mode's limit the send editor's text takes, counted as the send counts it.
#include "send/TextUse.h"

#include <gtest/gtest.h>

namespace {

struct UseCase
{
    const char* name;
    SendMode mode;
    QString text;
    int used;
    int limit;
    TextUse::Unit unit;
};

class TextUseTest : public ::testing::TestWithParam<UseCase>
{
};

TEST_P(TextUseTest, CountsAsTheSendDoes)
{
    const UseCase& c = GetParam();
    const std::optional<TextUse> use = TextUseOf(c.mode, c.text, 5);
    ASSERT_TRUE(use);
    EXPECT_EQ(use->used, c.used);
    EXPECT_EQ(use->limit, c.limit);
    EXPECT_EQ(use->unit, c.unit);
    EXPECT_EQ(use->over(), c.used > c.limit);
}

using U = TextUse::Unit;
const UseCase kCases[] = {
    {"ScrollGlyphs", SendMode::ScrollLargeFont, QString::fromUtf8("A b"), 3, 2000, U::Characters},
    // Each CR and LF is half a glyph; the trailing ones are not sent at all.
    {"ScrollBreaksCountHalf", SendMode::ScrollSmallFont, QString::fromUtf8("你\r\n好\r\n\r\n  "), 3, 2000, U::Characters},
    {"ScrollUnshowableIsOneGlyph", SendMode::ScrollLargeFont, QString::fromUtf8("欢迎😀"), 3, 2000, U::Characters},
    {"ScrollAtTheLimit", SendMode::ScrollLargeFont, QString(2000, QChar(u'中')), 2000, 2000, U::Characters},
    {"ScrollOverTheLimit", SendMode::ScrollLargeFont, QString(2001, QChar(u'中')), 2001, 2000, U::Characters},
    // A CR LF is the one line-break byte FF.
    {"StaticBytes", SendMode::StaticLargeFont, QString::fromUtf8("中\r\n文"), 5, 255, U::Bytes},
    // Seventeen large glyphs break after the sixteenth: 34 bytes and one break.
    {"StaticBrokenLine", SendMode::StaticLargeFont, QString(17, QChar(u'中')), 35, 255, U::Bytes},
    {"StaticSmallOver", SendMode::StaticSmallFont, QString(128, QChar(u'中')), 261, 255, U::Bytes},
    // Drawn as dots: what the editor holds, a line break as one.
    {"CustomFontCharacters", SendMode::StaticCustomFont, QString::fromUtf8("ab\r\nc"), 4, 2100, U::Characters},
};
INSTANTIATE_TEST_SUITE_P(Modes, TextUseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextUse, NothingForModesWithoutText)
{
    for (SendMode mode : {SendMode::ScrollLargeMessage, SendMode::ScrollSmallMessage, SendMode::ScrollShortcut,
                          SendMode::StaticStoredPicture, SendMode::StaticTemporaryPicture})
        EXPECT_FALSE(TextUseOf(mode, QStringLiteral("[01]:ab"), 5)) << int(mode);
}

} // namespace
