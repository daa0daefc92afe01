/*
 * Tests the size, pixel-count and cell-count limits for each use and the message box each raises,
 * then follows pictures through prepareDots as it widens, packs or refuses them. checkSizeLimits
 * and checkCellLimits report only the first broken limit, as one box to the prompter, and return
 * false. The order of rows in sizeLimits() decides which limit is reported first. A refusal also
 * sends a longer detail to the listener set with SizeRefusals::setListener. That listener is
 * process-wide, and the refusal test sets it and clears it around its cases.
 */
#include "imaging/ImageUse.h"
#include "imaging/WorkCanvas.h"

#include "RecordingPrompter.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// One row per use and size. The boundary pairs sit one pixel either side of a limit: 864 x 537 =
// 463,968 passes the 464,000-pixel limit, and 864 x 538 = 464,832 fails it.
struct LimitCase
{
    ImageUse use;
    QSize size;
    QString message; // empty: accepted
};

// Lets gtest name a failing parameter by its use and size. The use prints as its integer value,
// and the expected message is left out.
void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << int(c.use) << " " << c.size.width() << "x" << c.size.height();
}

class SizeLimitTest : public ::testing::TestWithParam<LimitCase>
{
};

// Acceptance and silence go together. A passing size must raise no box, and a failing one exactly
// one box, with no title and no icon.
TEST_P(SizeLimitTest, FirstFailingRowShowsItsMessage)
{
    const LimitCase c = GetParam();
    RecordingPrompter prompter;
    const bool passed = checkSizeLimits(prompter, c.use, c.size);
    EXPECT_EQ(passed, c.message.isEmpty());
    if (c.message.isEmpty()) {
        EXPECT_TRUE(prompter.messages.isEmpty());
        return;
    }
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, c.message);
    EXPECT_EQ(prompter.messages[0].title, QString());
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::None);
}

// Messages shared by several rows. kSendHeight serves both send uses, and kMessagePixels serves
// both message sizes, which share the 96,256-pixel limit.
const QString kStaticWidth = QStringLiteral("图片的宽度不能大于864像素");
const QString kStaticHeight = QStringLiteral("图片的高度不能大于560线");
const QString kStaticPixels = QStringLiteral("这张图片太大了，图片的最大像素不能大于464000像素");
const QString kSendHeight = QStringLiteral("图片的高度不能大于480线");
const QString kMessagePixels = QStringLiteral("这张图片太大了，图片的最大像素不能大于96256像素");

// 828 x 560 = 463,680 stays under the pixel limit at full height, so only wider pictures at that
// height reach the pixel row.
INSTANTIATE_TEST_SUITE_P(StaticPicture, SizeLimitTest,
                         ::testing::Values(LimitCase{ImageUse::StaticPicture, {864, 537}, {}},
                                           LimitCase{ImageUse::StaticPicture, {864, 538}, kStaticPixels},
                                           LimitCase{ImageUse::StaticPicture, {865, 10}, kStaticWidth},
                                           LimitCase{ImageUse::StaticPicture, {828, 560}, {}},
                                           LimitCase{ImageUse::StaticPicture, {10, 561}, kStaticHeight},
                                           // Width is checked before height, height before the pixel count.
                                           LimitCase{ImageUse::StaticPicture, {865, 561}, kStaticWidth},
                                           LimitCase{ImageUse::StaticPicture, {864, 561}, kStaticHeight}));

INSTANTIATE_TEST_SUITE_P(
    StaticText, SizeLimitTest,
    ::testing::Values(
        LimitCase{ImageUse::StaticText, {864, 537}, {}},
        LimitCase{
            ImageUse::StaticText, {880, 16}, QStringLiteral("单行字符转换成图片后宽度太大，不能大于864像素")},
        LimitCase{ImageUse::StaticText, {16, 561}, QStringLiteral("字符转换成图片后图片的高度不能大于560线")},
        LimitCase{ImageUse::StaticText,
                  {864, 538},
                  QStringLiteral("字符转换成图片后图片太大了，图片的最大像素不能大于464000像素")}));

// 768 x 173 = 132,864 passes the 133,120-pixel limit and 768 x 174 = 133,632 fails it. 277 x 480 =
// 132,960 shows the full height still fitting at a narrow width.
INSTANTIATE_TEST_SUITE_P(
    SendPanel, SizeLimitTest,
    ::testing::Values(LimitCase{ImageUse::SendPicture, {768, 173}, {}},
                      LimitCase{ImageUse::SendPicture,
                                {768, 174},
                                QStringLiteral("这张图片太大了，图片的最大像素不能大于133120像素")},
                      LimitCase{ImageUse::SendPicture, {769, 1}, QStringLiteral("图片的宽度不能大于768像素")},
                      LimitCase{ImageUse::SendPicture, {100, 481}, kSendHeight},
                      LimitCase{ImageUse::SendPicture, {277, 480}, {}},
                      LimitCase{ImageUse::SendText, {768, 173}, {}},
                      LimitCase{ImageUse::SendText,
                                {784, 48},
                                QStringLiteral("单行字符长度过长，每行转换成图片的后的宽度不能大于768像素")},
                      LimitCase{ImageUse::SendText, {16, 481}, kSendHeight},
                      LimitCase{
                          ImageUse::SendText,
                          {768, 174},
                          QStringLiteral("字符转换成图片后，尺寸太大了，图片的最大像素不能大于133120像素，"
                                         "请减小行距或减少字符数")}));

// 2005 x 48 = 96,240 and 3008 x 32 = 96,256 pass, and one more column fails each. 5000 x 33 is
// also over the pixel limit, yet the height message wins because height is checked first; that
// message quotes the actual height.
INSTANTIATE_TEST_SUITE_P(
    MessagePicture, SizeLimitTest,
    ::testing::Values(
        LimitCase{ImageUse::LargeMessagePicture, {100, 48}, {}},
        LimitCase{ImageUse::LargeMessagePicture, {100, 40}, {}},
        LimitCase{ImageUse::LargeMessagePicture,
                  {10, 49},
                  QStringLiteral("选择大号字符时图片的高度不能大于48像素，当前图片高度为49像素")},
        LimitCase{ImageUse::LargeMessagePicture,
                  {10, 60},
                  QStringLiteral("选择大号字符时图片的高度不能大于48像素，当前图片高度为60像素")},
        LimitCase{ImageUse::LargeMessagePicture, {2005, 48}, {}},
        LimitCase{ImageUse::LargeMessagePicture, {2006, 48}, kMessagePixels},
        LimitCase{ImageUse::SmallMessagePicture, {3008, 32}, {}},
        LimitCase{ImageUse::SmallMessagePicture, {3009, 32}, kMessagePixels},
        LimitCase{ImageUse::SmallMessagePicture, {3100, 30}, {}},
        LimitCase{ImageUse::SmallMessagePicture,
                  {5000, 33},
                  QStringLiteral("选择小号字符时图片的高度不能大于32像素，当前图片高度为33像素")},
        // Text strips have only their cell count limit.
        LimitCase{ImageUse::LargeMessageText, {48 * 100, 48}, {}}));

// Describes a strip of whole cells: cells x cell size wide and one cell high, so the count is the
// width divided by the cell size.
struct CellCase
{
    ImageUse use;
    int cells;
    QString message;
};

class CellLimitTest : public ::testing::TestWithParam<CellCase>
{
};

// Unlike the size boxes, these refusals carry the critical icon, still with no title.
TEST_P(CellLimitTest, CountsCellsOfTheFinishedStrip)
{
    const CellCase c = GetParam();
    const int cellSize = cellSizeOf(c.use);
    RecordingPrompter prompter;
    EXPECT_EQ(checkCellLimits(prompter, c.use, {c.cells * cellSize, cellSize}), c.message.isEmpty());
    if (c.message.isEmpty()) {
        EXPECT_TRUE(prompter.messages.isEmpty());
        return;
    }
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, c.message);
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(prompter.messages[0].title, QString());
}

// 41 large and 94 small cells are the highest counts let through. Picture and text strips of one
// size share the message, which names both the limit and the actual count.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellLimitTest,
    ::testing::Values(CellCase{ImageUse::LargeMessageText, 41, {}},
                      CellCase{ImageUse::LargeMessageText, 42,
                               QStringLiteral("大号字不能存入超过41个字符，当前共有42字符")},
                      CellCase{ImageUse::LargeMessagePicture, 42,
                               QStringLiteral("大号字不能存入超过41个字符，当前共有42字符")},
                      CellCase{ImageUse::SmallMessageText, 94, {}},
                      CellCase{ImageUse::SmallMessagePicture, 95,
                               QStringLiteral("小号字不能存入超过94个字符，当前共有95字符")},
                      CellCase{ImageUse::SmallMessagePicture, 97,
                               QStringLiteral("小号字不能存入超过94个字符，当前共有97字符")},
                      // The static uses have no cell limit.
                      CellCase{ImageUse::StaticPicture, 1000, {}}));

// Table order is compared through addresses, which holds only because both loops walk the storage
// that sizeLimits() returns. For each pair of rows of one use, the earlier row must have the
// smaller check value.
TEST(SizeLimits, EveryUseKeepsItsRowsInCheckingOrder)
{
    // Pixel rows come after width and height rows, cell rows last: the order the checks must run in.
    for (const SizeLimit& row : sizeLimits()) {
        for (const SizeLimit& later : sizeLimits()) {
            if (&later <= &row || later.use != row.use)
                continue;
            EXPECT_LT(int(row.check), int(later.check)) << row.text.toString().toStdString();
        }
    }
}

WorkCanvas pictureCanvas(QSize size, std::initializer_list<QPoint> black)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (const QPoint& p : black)
        image.setPixel(p, qRgb(0, 0, 0));
    WorkCanvas canvas;
    EXPECT_TRUE(canvas.setPicture(image));
    return canvas;
}

// 100 columns widen to 112, the next multiple of 16, giving 14 bytes a row and 14 x 50 = 700
// bytes. Pixel 99 falls in byte 99 / 8 = 12 at bit 99 % 8 = 3 from the top, which is 0x80 >> 3 =
// 0x10.
TEST(PrepareDots, StaticPictureIsWidenedTo16AndRowPacked)
{
    RecordingPrompter prompter;
    WorkCanvas canvas = pictureCanvas({100, 50}, {{99, 0}});
    const auto matrix = prepareDots(prompter, canvas, ImageUse::StaticPicture, DotThreshold::adjusted(0));
    ASSERT_TRUE(matrix);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(matrix->width, 112);
    EXPECT_EQ(matrix->height, 50);
    EXPECT_EQ(matrix->layout, DotLayout::RowPacking);
    ASSERT_EQ(matrix->bytes.size(), 700);
    // x = 99 is bit 4 of byte 12; the 12 widened columns behind it are white.
    EXPECT_EQ(matrix->bytes[12], char(0x10));
    EXPECT_EQ(matrix->bytes[13], char(0x00));
}

// The 100 x 20 picture grows on the canvas itself to 128 x 32, making four 32-dot cells of 32 rows
// x 4 bytes = 128 bytes each. Pixel (0, 19) is the top bit of row 19 of the first cell, byte 19 x
// 4 = 76, and every other byte stays zero.
TEST(PrepareDots, SmallMessagePictureBecomesAStripOfCells)
{
    RecordingPrompter prompter;
    WorkCanvas canvas = pictureCanvas({100, 20}, {{0, 19}});
    const auto matrix = prepareDots(prompter, canvas, ImageUse::SmallMessagePicture, DotThreshold());
    ASSERT_TRUE(matrix);
    EXPECT_EQ(canvas.size(), QSize(128, 32));
    EXPECT_EQ(matrix->cellCount(), 4);
    EXPECT_EQ(matrix->layout, DotLayout::CellPacking);
    ASSERT_EQ(matrix->bytes.size(), 4 * 128);
    EXPECT_EQ(matrix->bytes[19 * 4], char(0x80));
    EXPECT_EQ(matrix->bytes.count(char(0)), 4 * 128 - 1);
}

// 3100 x 30 passes every size row with 93,000 pixels. Widening to 3104 then makes 3104 / 32 = 97
// cells, over the 94 allowed, so the cell check after widening is the one that refuses.
TEST(PrepareDots, WideSmallPictureIsRefusedByItsCellCountAfterWidening)
{
    RecordingPrompter prompter;
    WorkCanvas canvas = pictureCanvas({3100, 30}, {});
    EXPECT_FALSE(prepareDots(prompter, canvas, ImageUse::SmallMessagePicture, DotThreshold()));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("小号字不能存入超过94个字符，当前共有97字符")});
}

TEST(PrepareDots, RefusedPictureStaysOnTheCanvas)
{
    RecordingPrompter prompter;
    WorkCanvas canvas = pictureCanvas({865, 10}, {});
    EXPECT_FALSE(prepareDots(prompter, canvas, ImageUse::StaticPicture, DotThreshold()));
    EXPECT_EQ(canvas.size(), QSize(865, 10));
    EXPECT_EQ(prompter.texts(), QStringList{kStaticWidth});
}

// What a refusal tells beside its message: the size, the limit it broke and the largest size in
// the same proportions that the use lets through.
TEST(SizeRefusals, SayHowFarThePictureIsOff)
{
    // Each offered size scales both sides by one factor and rounds down. 1000 x 300 at 864 / 1000
    // gives a height of 259.2, kept as 259. 850 x 550 at sqrt(464,000 / 467,500) ≈ 0.99625 gives
    // 846.8 x 547.9, kept as 846 x 547. A cell refusal offers no size.
    const struct
    {
        ImageUse use;
        QSize size;
        const char* detail;
    } cases[] = {
        {ImageUse::StaticPicture, {1000, 300}, "图片 1,000 × 300，宽度超过上限 864 像素；按原比例最大可用 864 × 259"},
        {ImageUse::StaticPicture, {500, 700}, "图片 500 × 700，高度超过上限 560 线；按原比例最大可用 400 × 560"},
        {ImageUse::StaticPicture, {850, 550}, "图片 850 × 550 共 467,500 像素，超过上限 464,000 像素；按原比例最大可用 846 × 547"},
        {ImageUse::SendText, {800, 100}, "字符转换成的图片 800 × 100，宽度超过上限 768 像素；按原比例最大可用 768 × 96"},
        {ImageUse::LargeMessagePicture, {300, 60}, "图片 300 × 60，高度超过上限 48 像素；按原比例最大可用 240 × 48"},
        {ImageUse::SmallMessagePicture, {3104, 32}, "共 97 个字符，超过上限 94 个"},
    };
    QStringList told;
    // The listener holds the local list by reference, and it is process-wide. It must therefore be
    // cleared before the test returns, or it would outlive the list.
    SizeRefusals::setListener([&told](const QString& detail) { told << detail; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        RecordingPrompter prompter;
        // A use that has cells, with a picture no higher than one cell, goes to the cell check, as
        // the 3104 x 32 strip does. Every other case goes to the size check.
        const bool cells = cellSizeOf(c.use) > 0 && c.size.height() <= cellSizeOf(c.use);
        told.clear();
        EXPECT_FALSE(cells ? checkCellLimits(prompter, c.use, c.size) : checkSizeLimits(prompter, c.use, c.size));
        // The box says what it always said; the detail goes to the listener.
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_FALSE(prompter.messages[0].text.contains(QStringLiteral("按原比例")));
        EXPECT_EQ(told, QStringList{QString::fromUtf8(c.detail)});
        // The size it offers passes every limit of the use.
        const QString fits = QString::fromUtf8(c.detail).section(QStringLiteral("最大可用 "), 1);
        if (!fits.isEmpty()) {
            const QSize offered(fits.section(QStringLiteral(" × "), 0, 0).toInt(), fits.section(QStringLiteral(" × "), 1).toInt());
            RecordingPrompter quiet;
            EXPECT_TRUE(checkSizeLimits(quiet, c.use, offered)) << offered.width() << "x" << offered.height();
        }
    }
    SizeRefusals::setListener(nullptr);
    RecordingPrompter prompter;
    // With the listener cleared, a refusal still raises exactly one box.
    EXPECT_FALSE(checkSizeLimits(prompter, ImageUse::StaticPicture, {900, 10})); // no listener: only the box
    EXPECT_EQ(prompter.messages.size(), 1);
}

} // namespace
