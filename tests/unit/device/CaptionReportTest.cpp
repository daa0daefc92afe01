// The caption report as the operator reads it, from the device's header and block.
#include "device/CaptionReport.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A status record with every field set to a value that shows, written out by hand:
//  S0 05 (4 times)  S1-2 0190 (400)  S3 01 较亮  S4 05 ⒍绿透明背景B  S5 08  S6 16 (22)  S7 07 all shown
//  S8 08  S9 0F (offset 3)  S10-12 000000  S13-14 001E (30 s)  S15-16 0000  S17 02  S18 03
//  S19-20 000A (10 s)  S21 0C (96)  S22-23 0030 (48)  S24 10  S25-26 0050  S27 30 (bg 16, 较亮)
//  S28 10 (128)  S29-30 0040  S31 08  S32-33 0096 (150)  S34 4D (bg 13, 较暗)  S35 03 (stored 2)
//  S36-37 8000  S38 01
const char* const kStatus = "05 0190 01 05 08 16 07 08 0F 000000 001E 0000 02 03 000A 0C 0030 10 0050 30"
                            " 10 0040 08 0096 4D 03 8000 01";

// Spaces are dropped before decoding, so the byte groups in kStatus can be spaced freely.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The status record with some bytes replaced: {index, value}.
QByteArray status(const std::vector<std::pair<int, int>>& changes = {})
{
    // Indexes count from the status record's first byte (S0). In the Lines cases, text bytes are
    // put in front of the record only after these changes are made.
    QByteArray s = hex(kStatus);
    for (const auto& [at, value] : changes)
        s[at] = char(value);
    return s;
}

QString report(const char* header, const QByteArray& block)
{
    const std::optional<QString> text = FormatCaptionReport(QStringLiteral("5"), hex(header), block);
    return text.value_or(QStringLiteral("<none>"));
}

TEST(CaptionReport, WholeReportOfEveryField)
{
    const QString expected = QString::fromUtf8(
        "          以下是地址码为 5 的字幕信息\r\n\r\n"
        "最后一次的滚动操作是：刷新发送滚动信息，使用设备内置大号字库\r\n\r\n"
        "滚动字体尺寸：大号\r\n滚动信息：\r\n滚动字符总数：0\r\n"
        "\r\n滚动次数：4\r\n"
        "滚动间歇时间：30秒\r\n"
        "滚动垂直位置：400\r\n字符亮度：较亮\r\n滚动背景条效果： ⒍绿透明背景B\r\n"
        "滚动背景条上端高度：8\r\n滚动背景条下端高度：22\r\n字幕显示项：全部显示\r\n滚动速度：8\r\n"
        "滚动条水平偏移：3\r\n\r\n"
        "开机显示静止图文序号：3\r\n"
        "当前显示静止图文序号：2\r\n"
        "开机显示静止图文时间：10秒\r\n开机滚动组合快捷序号：4\r\n\r\n"
        "台标图文尺寸：96 x 48\r\n台标水平偏移：16\r\n台标图文垂直位置：80\r\n台标图文背景效果： ⒘无背景全透明\r\n"
        "台标亮度：较亮\r\n\r\n"
        "静止图文尺寸：128 x 64\r\n静止图文水平偏移：8\r\n静止图文垂直位置：150\r\n"
        "静止图文背景效果： ⒕绿背景覆盖\r\n静止图文亮度：较暗\r\n");
    // The header 000000 promises no text bytes, and its third byte 00 selects the large font.
    EXPECT_EQ(report("000000", status()), expected);
}

struct ReportCase
{
    const char* name;
    const char* header;
    const char* text; // the stored text bytes before the status record
    std::vector<std::pair<int, int>> changes;
    const char* contains;
    // `lacks` is empty when a case checks only what the report contains.
    const char* lacks; // "" when nothing
};

std::ostream& operator<<(std::ostream& os, const ReportCase& c)
{
    return os << c.name;
}

class Lines : public ::testing::TestWithParam<ReportCase>
{
};

TEST_P(Lines, ShowTheField)
{
    const ReportCase& c = GetParam();
    const QString text = report(c.header, hex(c.text) + status(c.changes));
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.contains))) << text.toStdString();
    // An empty `lacks` is skipped, since every text contains the empty string.
    if (*c.lacks) {
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.lacks))) << text.toStdString();
    }
}

// Twelve characters 一二三四五六七八九十百千 in code page 936.
const char* const kTwelve = "D2BB B6FE C8FD CBC4 CEE5 C1F9 C6DF B0CB BEC5 CAAE B0D9 C7A7";

// The header's first two bytes are the text length, high byte first: 0018 gives 24 bytes, which
// hold twelve characters. The third byte sets the font size: 00 is large, 01 is small and 02
// prints no size line. A lone trailing byte counts as half a character, so D2BB 41 gives 1.5. In
// the status record, S0 values of 26 and 40 mean endless scrolling. S35 0 means no picture, 1 the
// temporary picture and 3 stored picture 2. FFFF or an unknown pair in S36–37 gives no
// last-operation line. A logo height of 481 is invalid, while 480 is shown.
INSTANTIATE_TEST_SUITE_P(
    CaptionReport, Lines,
    ::testing::Values(
        ReportCase{"noText", "000000", "", {}, "滚动信息：\r\n滚动字符总数：0\r\n\r\n滚动次数", ""},
        ReportCase{"twentyFourTextBytes", "001800", kTwelve, {},
                   "大号字库\r\n\r\n滚动字体尺寸：大号\r\n滚动信息：一二三四五六七八九十百千\r\n滚动字符总数：12\r\n", ""},
        ReportCase{"oddLengthHalfCharacter", "000301", "D2BB 41", {},
                   "滚动字体尺寸：小号\r\n滚动信息：一\r\n滚动字符总数：1.5\r\n", ""},
        ReportCase{"unknownFontSizeHasNoFontPart", "000002", "", {}, "大号字库\r\n\r\n\r\n滚动字符总数：0", "滚动字体尺寸"},
        ReportCase{"endlessWithInterval", "000000", "", {{0, 26}, {13, 0x00}, {14, 0x0A}},
                   "滚动次数：不停滚动\r\n滚动间歇时间：10秒，但由于滚动次数设置了不停滚动，所以间歇功能无效\r\n", ""},
        ReportCase{"endlessWithoutInterval", "000000", "", {{0, 40}, {14, 0}}, "滚动次数：不停滚动\r\n滚动间歇时间：0秒，间歇功能无效\r\n", ""},
        ReportCase{"intervalCancelled", "000000", "", {{38, 0}}, "滚动间歇时间：30秒，但现已被取消了间歇功能\r\n", ""},
        ReportCase{"intervalZero", "000000", "", {{14, 0}}, "滚动间歇时间：0秒，间歇功能无效\r\n", ""},
        ReportCase{"twentyTimes", "000000", "", {{0, 21}}, "滚动次数：20\r\n", ""},
        ReportCase{"thirtyTimes", "000000", "", {{0, 22}}, "滚动次数：30\r\n", ""},
        ReportCase{"hundredTimes", "000000", "", {{0, 25}}, "滚动次数：100\r\n", ""},
        ReportCase{"noStaticPicture", "000000", "", {{35, 0}}, "\r\n当前显示静止图文序号：无可显示信息\r\n开机显示静止图文时间", ""},
        ReportCase{"temporaryPictureShown", "000000", "", {{35, 1}}, "\r\n当前显示静止图文为：临时静止图文信息\r\n", ""},
        ReportCase{"temporaryPictureSwitchedOff", "000000", "", {{35, 1}, {7, 5}},
                   "\r\n当前应该显示的静止图文为：临时静止图文信息，  但现已关闭显示\r\n", ""},
        ReportCase{"storedPictureSwitchedOff", "000000", "", {{35, 3}, {7, 1}},
                   "\r\n当前应该显示的静止图文序号：2  但现已关闭显示\r\n", "当前显示静止图文序号"},
        ReportCase{"displayItemsFive", "000000", "", {{7, 5}}, "字幕显示项：关闭显示静止图文,显示滚动，显示台标\r\n", ""},
        ReportCase{"displayItemsEightHasNoLine", "000000", "", {{7, 8}}, "滚动背景条下端高度：22\r\n滚动速度：8", "字幕显示项"},
        ReportCase{"brightnessFourHasNoLine", "000000", "", {{3, 4}}, "滚动垂直位置：400\r\n滚动背景条效果", "字符亮度"},
        ReportCase{"backgroundAbove16IsEmpty", "000000", "", {{4, 17}}, "滚动背景条效果：\r\n", ""},
        ReportCase{"backgroundFifteenReportName", "000000", "", {{4, 15}}, "滚动背景条效果： ⒗灰背景覆盖B\r\n", ""},
        ReportCase{"logoHeight481IsInvalid", "000000", "", {{22, 0x01}, {23, 0xE1}}, "台标图文尺寸：无效\r\n", "台标图文尺寸：96"},
        ReportCase{"logoHeight480IsShown", "000000", "", {{22, 0x01}, {23, 0xE0}}, "台标图文尺寸：96 x 480\r\n", ""},
        ReportCase{"logoAttribute85", "000000", "", {{27, 0x85}},
                   "台标图文背景效果： ⒍绿透明背景B\r\n静止图文尺寸：", "台标亮度"},
        ReportCase{"staticAttributeNoBrightness", "000000", "", {{34, 0x9F}}, "静止图文背景效果：\r\n", "静止图文亮度"},
        ReportCase{"bootKeepsShowing", "000000", "", {{19, 0}, {20, 0}}, "开机显示静止图文时间：保持显示\r\n", ""},
        ReportCase{"smallMessage8503", "000000", "", {{36, 0x85}, {37, 0x03}},
                   "的字幕信息\r\n\r\n最后一次的滚动操作是：刷新发送滚动信息，调用小号图文短信，序号为：4\r\n\r\n滚动字体尺寸", ""},
        ReportCase{"appendSmallMessage87FF", "000000", "", {{36, 0x87}, {37, 0xFF}},
                   "最后一次的滚动操作是：追加发送滚动信息，追加小号图文短信，序号为：256\r\n\r\n", ""},
        ReportCase{"shortcut0003", "000000", "", {{36, 0x00}, {37, 0x03}},
                   "最后一次的滚动操作是：发送滚动组合快捷，序号为 4\r\n\r\n", ""},
        ReportCase{"appendSmallFont8300", "000000", "", {{36, 0x83}, {37, 0x00}},
                   "最后一次的滚动操作是：追加发送滚动信息，使用设备内置小号字库\r\n\r\n", ""},
        ReportCase{"noOperationFFFF", "000000", "", {{36, 0xFF}, {37, 0xFF}}, "的字幕信息\r\n\r\n\r\n\r\n滚动字体尺寸", "最后一次"},
        ReportCase{"unknownOperation8001", "000000", "", {{36, 0x80}, {37, 0x01}}, "的字幕信息\r\n\r\n滚动字体尺寸", "最后一次"},
        ReportCase{"unknownOperation0010", "000000", "", {{36, 0x00}, {37, 0x10}}, "的字幕信息\r\n\r\n滚动字体尺寸", "最后一次"},
        ReportCase{"wordsAreUnsigned", "000000", "", {{1, 0xFF}, {2, 0xFF}}, "滚动垂直位置：65535\r\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionReport, BlockMustHoldWhatTheHeaderPromises)
{
    // The block must be the header's text length plus the 39-byte status record. The header 000200
    // promises two text bytes, but only one is given.
    EXPECT_FALSE(FormatCaptionReport("5", hex("000200"), hex("D2") + status()));
    // Headers of two or four bytes are refused outright. captionReportBlockSize reports such a
    // header as -1.
    EXPECT_FALSE(FormatCaptionReport("5", hex("0000"), status()));
    EXPECT_FALSE(FormatCaptionReport("5", hex("00000000"), status()));
    EXPECT_EQ(captionReportBlockSize(hex("0000")), -1);
    // Bytes after the promised block are not part of the report.
    EXPECT_EQ(report("000000", status() + hex("4142")), report("000000", status()));
}

TEST(CaptionReport, LongestTextIsReadWhole)
{
    // FFFF promises 65535 text bytes, plus the 39 status bytes.
    EXPECT_EQ(captionReportBlockSize(hex("FFFF00")), 65535 + 39);
    QByteArray text;
    for (int i = 0; i < 32767; ++i)
        text += hex("D2BB");
    // 32767 two-byte characters plus one lone byte make exactly 65535 text bytes.
    text += hex("41");
    const QString out = report("FFFF00", text + status());
    // Adding 5 skips the five characters of 滚动信息：, so the slice starts at the text itself.
    const qsizetype from = out.indexOf(QStringLiteral("滚动信息：")) + 5;
    const qsizetype to = out.indexOf(QStringLiteral("\r\n滚动字符总数：32767.5\r\n"));
    ASSERT_GT(to, from);
    EXPECT_EQ(out.mid(from, to - from), QString(32767, QChar(u'一')));
}

TEST(CaptionReport, RequestFrame)
{
    // Only the third byte follows the address: 5 gives 05 and 254 gives FE.
    EXPECT_EQ(captionReportRequest(5).toHex(' ').toUpper(), "5A 5B 05 84 FE");
    EXPECT_EQ(captionReportRequest(254).toHex(' ').toUpper(), "5A 5B FE 84 FE");
}

} // namespace
