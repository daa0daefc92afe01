/*
 * Checks the two caption encoders and the search for characters the code page cannot show, using
 * fixed tables and whole sweeps of code points. Each encoder turns text into a string of hex
 * digits. The table gives both outputs for the same input, so the places where they differ show
 * how each one treats line breaks, trailing blanks and typed marks. The sweep ties the two
 * functions together: a character is named as unshowable exactly when the text encoder substitutes
 * it, with the typed full-width question mark as the one exception.
 */
#include "link/CaptionEncoding.h"

#include <gtest/gtest.h>

namespace {

// One input with the expected output of EncodeCaptionText and of EncodeCaptionLines; name becomes
// the suffix of the generated test.
struct EncodingCase
{
    const char* name;
    QString input;
    QString captionText;
    QString captionLines;
};

class CaptionEncodingTest : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P(CaptionEncodingTest, BothEncoders)
{
    const EncodingCase& c = GetParam();
    // Both encoders get the same input. Comparing as std::string makes gtest print both digit
    // strings on failure.
    EXPECT_EQ(EncodeCaptionText(c.input).toStdString(), c.captionText.toStdString());
    EXPECT_EQ(EncodeCaptionLines(c.input).toStdString(), c.captionLines.toStdString());
}

// Where the two columns differ, the lines encoder writes FF. A final CR LF gives D6D0 against
// D6D0FF, an inner CR LF gives FF where the text encoder writes a pair of bytes, and a typed mark
// gives FF where the text encoder spells it out. A lone CR or LF inside the text gives the same
// output from both. Both encoders drop trailing ASCII blanks, yet input of only blanks is kept
// whole, and a full-width blank is never trimmed.
const EncodingCase kCases[] = {
    {"LetterBlankLetter", "A b", "A3C1A1A1A3E2", "A3C1A1A1A3E2"},
    {"TrailingBreakAndBlanks", QString::fromUtf8("你好\r\n123  "), "C4E3BAC3A1A1A3B1A3B2A3B3",
     "C4E3BAC3FFA3B1A3B2A3B3"},
    {"FinalLineBreak", QString::fromUtf8("中\r\n"), "D6D0", "D6D0FF"},
    {"MarkAcrossTwoCharacters", QString::fromUtf8("（女"), "A3A8C5AE", "A3A8C5AE"},
    {"OnlyBlanksKeptWhole", "   ", "A1A1A1A1A1A1", "A1A1A1A1A1A1"},
    {"Empty", "", "", ""},
    {"DigitAndTilde", "1~", "A3B1A3FE", "A3B1A3FE"},
    {"LoneCrAndLfInside", QString::fromUtf8("中\r文\n字"), "D6D0A1CEC4A1D7D6", "D6D0A1CEC4A1D7D6"},
    {"TrailingLoneCrTrimmedInLines", QString::fromUtf8("中\r\n\r"), "D6D0", "D6D0FF"},
    {"TypedMarkIsLineBreak", QString::fromUtf8("中ㄅ文"), "D6D0A8C5CEC4", "D6D0FFCEC4"},
    {"FullWidthBlankNotTrimmed", QString::fromUtf8("中　"), "D6D0A1A1", "D6D0A1A1"},
    {"TabIsBlank", "A\tB", "A3C1A1A1A3C2", "A3C1A1A1A3C2"},
    {"ControlCodeLeftOut", QString("A") + QChar(0x07) + "B", "A3C1A3C2", "A3C1A3C2"},
    {"Delete127", QString(QChar(0x7F)), "A3FF", "A3FF"},
    {"EuroIsLoneByteInCp936", QString::fromUtf8("€"), "A3BF", "A3BF"},
    {"OutsideCharacterSet", QString::fromUtf8("😀中"), "A3BFD6D0", "A3BFD6D0"},
    {"HalfAPairSpoilsNothingAfterIt", QString(QChar(0xD83D)) + QString::fromUtf8("中"), "A3BFD6D0", "A3BFD6D0"},
    {"LoneLowHalf", QString(QChar(0xDE00)) + QString::fromUtf8("中"), "A3BFD6D0", "A3BFD6D0"},
};

// Each instance is named after the case's name field, so a failure reads as
// Examples/CaptionEncodingTest.BothEncoders/Empty and so on.
INSTANTIATE_TEST_SUITE_P(Examples, CaptionEncodingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionEncodingLength, FourDigitsPerGlyphHalfForEachBreak)
{
    // The send panel measures text length as digits / 4.
    EXPECT_EQ(EncodeCaptionText(QString::fromUtf8("中文\r\n字")).size(), 4 * 3 + 2 * 2);
    // 2000 glyphs give 8000 digits, so the four-digit rule holds well past short captions.
    EXPECT_EQ(EncodeCaptionText(QString(2000, QChar(u'中'))).size(), 8000);
}

TEST(CaptionEncodingLength, OutputIsAlwaysWholeBytes)
{
    QString everything;
    // Every seventh code unit below 0x3000, control codes included, stays short of the surrogate
    // range, so each unit is a whole character.
    for (char16_t u = 0; u < 0x3000; u += 7)
        everything.append(QChar(u));
    // Each byte is a pair of digits, so an odd length would mean a half-written byte.
    EXPECT_EQ(EncodeCaptionText(everything).size() % 2, 0);
    EXPECT_EQ(EncodeCaptionLines(everything).size() % 2, 0);
}

struct UnshowableCase
{
    const char* name;
    QString text;
    QStringList characters;
};

class UnshowableTest : public ::testing::TestWithParam<UnshowableCase>
{
};

TEST_P(UnshowableTest, NamedOnceInOrderOfFirstAppearance)
{
    EXPECT_EQ(UnshowableCharacters(GetParam().text), GetParam().characters);
}

// Each unshowable character is listed once, in order of first appearance. An emoji counts as one
// character though it takes two UTF-16 units, while a lone high surrogate is listed by itself.
const UnshowableCase kUnshowable[] = {
    {"EmojiAndEuro", QString::fromUtf8("欢迎😀光临€"), {QString::fromUtf8("😀"), QString::fromUtf8("€")}},
    {"EachOnce", QString::fromUtf8("€€😀€😀"), {QString::fromUtf8("€"), QString::fromUtf8("😀")}},
    {"AllShowable", QString::fromUtf8("欢迎光临 ABC 123\r\n（全角）"), {}},
    {"TypedQuestionMarkIsShown", QString::fromUtf8("？"), {}},
    {"PinyinLetterIsInTheCodePage", QString::fromUtf8("café"), {}},
    {"TraditionalIsInTheCodePage", QString::fromUtf8("繁體"), {}},
    {"LoneSurrogate", QString(QChar(0xD83D)) + QString::fromUtf8("中"), {QString(QChar(0xD83D))}},
    {"TwoDifferentEmoji", QString::fromUtf8("😀🎉"), {QString::fromUtf8("😀"), QString::fromUtf8("🎉")}},
    {"Empty", QString(), {}},
};

INSTANTIATE_TEST_SUITE_P(Examples, UnshowableTest, ::testing::ValuesIn(kUnshowable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnshowableCharacters, AgreeWithWhatTheEncoderSends)
{
    // Every character the question would name is one the device gets as the full-width question
    // mark, and every such character is named.
    int named = 0;
    QList<QString> characters;
    // Every BMP code point from 0x80 up, skipping the surrogate range that fromUcs4 cannot hold
    // alone, followed by three characters from beyond the BMP.
    for (char32_t u = 0x80; u < 0x10000; ++u) {
        if (u < 0xD800 || u > 0xDFFF)
            characters.append(QString::fromUcs4(&u, 1));
    }
    for (char32_t u : {U'\U0001F600', U'\U00020000', U'\U0010FFFD'})
        characters.append(QString::fromUcs4(&u, 1));
    for (const QString& character : characters) {
        // The typed full-width question mark encodes to the same four digits as a substitute, so
        // it is excluded by hand.
        const bool substituted = EncodeCaptionText(character) == QLatin1String("A3BF") && character != u"？";
        const bool isNamed = UnshowableCharacters(character) == QStringList{character};
        // On failure the code point is printed in hex.
        EXPECT_EQ(isNamed, substituted) << std::hex << character.toUcs4().value(0);
        named += isNamed ? 1 : 0;
    }
    // The code page holds about 22,000 characters of the 63,000 tried.
    EXPECT_GT(named, 30000);
    EXPECT_LT(named, 50000);
}

} // namespace
