/*
 * Checks dot pictures against a table of width, height, pixel and cell limits for each use. The
 * first refusal goes to the operator in a message box and then, as a detail in numbers, to an
 * optional program-wide listener. prepareDots checks the raw size, widens the canvas to the use's
 * unit, checks the cell count for short messages, then extracts row or cell packing. fittedSize
 * and ScaleToFit shrink a picture by the tightest ratio the table allows, keeping its proportions.
 */
#include "imaging/ImageUse.h"

#include "imaging/WorkCanvas.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using enum ImageUse;
using enum LimitCheck;

// clang-format off
constexpr std::array<SizeLimit, 20> kLimits{{
    {StaticPicture, Width, 864, u"图片的宽度不能大于864像素", {}, MsgIcon::None},
    {StaticPicture, Height, 560, u"图片的高度不能大于560线", {}, MsgIcon::None},
    {StaticPicture, Pixels, 464000, u"这张图片太大了，图片的最大像素不能大于464000像素", {}, MsgIcon::None},

    {StaticText, Width, 864, u"单行字符转换成图片后宽度太大，不能大于864像素", {}, MsgIcon::None},
    {StaticText, Height, 560, u"字符转换成图片后图片的高度不能大于560线", {}, MsgIcon::None},
    {StaticText, Pixels, 464000, u"字符转换成图片后图片太大了，图片的最大像素不能大于464000像素", {}, MsgIcon::None},

    {SendPicture, Width, 768, u"图片的宽度不能大于768像素", {}, MsgIcon::None},
    {SendPicture, Height, 480, u"图片的高度不能大于480线", {}, MsgIcon::None},
    {SendPicture, Pixels, 133120, u"这张图片太大了，图片的最大像素不能大于133120像素", {}, MsgIcon::None},

    {SendText, Width, 768, u"单行字符长度过长，每行转换成图片的后的宽度不能大于768像素", {}, MsgIcon::None},
    {SendText, Height, 480, u"图片的高度不能大于480线", {}, MsgIcon::None},
    {SendText, Pixels, 133120,
     u"字符转换成图片后，尺寸太大了，图片的最大像素不能大于133120像素，请减小行距或减少字符数", {}, MsgIcon::None},

    {LargeMessagePicture, Height, 48, u"选择大号字符时图片的高度不能大于48像素，当前图片高度为", u"像素", MsgIcon::None},
    {LargeMessagePicture, Pixels, 96256, u"这张图片太大了，图片的最大像素不能大于96256像素", {}, MsgIcon::None},
    {LargeMessagePicture, Cells, 41, u"大号字不能存入超过41个字符，当前共有", u"字符", MsgIcon::Critical},

    {SmallMessagePicture, Height, 32, u"选择小号字符时图片的高度不能大于32像素，当前图片高度为", u"像素", MsgIcon::None},
    {SmallMessagePicture, Pixels, 96256, u"这张图片太大了，图片的最大像素不能大于96256像素", {}, MsgIcon::None},
    {SmallMessagePicture, Cells, 94, u"小号字不能存入超过94个字符，当前共有", u"字符", MsgIcon::Critical},

    {LargeMessageText, Cells, 41, u"大号字不能存入超过41个字符，当前共有", u"字符", MsgIcon::Critical},
    {SmallMessageText, Cells, 94, u"小号字不能存入超过94个字符，当前共有", u"字符", MsgIcon::Critical},
}};
// clang-format on

qint64 measure(LimitCheck check, QSize size, int cellSize)
{
    switch (check) {
    case Width:
        return size.width();
    case Height:
        return size.height();
    case Pixels:
        // Widened to 64 bits so that a product such as 50000 × 50000 does not overflow an int.
        return qint64(size.width()) * size.height();
    case Cells:
        // Whole cells of the already widened strip: a width of 1968 with 48-dot cells gives 41.
        return cellSize > 0 ? size.width() / cellSize : 0;
    }
    return 0;
}

SizeRefusals::Listener& refusalListener()
{
    // A single listener for the whole program; it stays empty until one is set.
    static SizeRefusals::Listener listener;
    return listener;
}

bool showFirstExceeded(Prompter& prompter, ImageUse use, QSize size, std::initializer_list<LimitCheck> checks)
{
    const SizeLimit* limit = exceededLimit(use, size, checks);
    if (limit == nullptr)
        return true;
    prompter.inform(limitMessage(*limit, size), limit->icon);
    // A copy: the listener may be replaced while it runs.
    if (const SizeRefusals::Listener listener = refusalListener())
        listener(refusalDetail(*limit, size));
    return false;
}

bool isTextUse(ImageUse use)
{
    return use == StaticText || use == SendText || use == LargeMessageText || use == SmallMessageText;
}

// Static and send pictures count their height in video lines; short messages in dots.
QString heightUnit(ImageUse use)
{
    return cellSizeOf(use) > 0 ? QStringLiteral("像素") : QStringLiteral("线");
}

} // namespace

std::span<const SizeLimit> sizeLimits()
{
    return kLimits;
}

int cellSizeOf(ImageUse use)
{
    switch (use) {
    case LargeMessagePicture:
    case LargeMessageText:
        return 48;
    case SmallMessagePicture:
    case SmallMessageText:
        return 32;
    default:
        return 0;
    }
}

const SizeLimit* exceededLimit(ImageUse use, QSize size, std::initializer_list<LimitCheck> checks)
{
    for (const SizeLimit& limit : kLimits) {
        // Rows are visited in table order, so the first broken row in the table wins, whatever the
        // order of the checks list.
        if (limit.use != use || std::find(checks.begin(), checks.end(), limit.check) == checks.end())
            continue;
        // The comparison is strictly greater, so a size equal to the limit passes: a static
        // picture 864 wide is accepted.
        if (measure(limit.check, size, cellSizeOf(use)) > limit.limit)
            return &limit;
    }
    return nullptr;
}

QString limitMessage(const SizeLimit& limit, QSize size)
{
    QString text = limit.text.toString();
    // Only rows with a suffix append the measure; a large-message picture 60 high gets the text,
    // then 60, then the unit.
    if (!limit.valueSuffix.isEmpty()) {
        text += QString::number(measure(limit.check, size, cellSizeOf(limit.use)));
        text += limit.valueSuffix;
    }
    return text;
}

QString refusalDetail(const SizeLimit& limit, QSize size)
{
    // An English locale groups the digits with commas, as in 464,000, whatever the system locale.
    const QLocale numbers(QLocale::English);
    const auto n = [&numbers](qint64 value) { return numbers.toString(value); };
    // A cell count has no proportions to keep, so no suggested size follows it.
    if (limit.check == Cells)
        return QStringLiteral("共 %1 个字符，超过上限 %2 个").arg(n(measure(Cells, size, cellSizeOf(limit.use))), n(limit.limit));

    const QString what = isTextUse(limit.use) ? QStringLiteral("字符转换成的图片") : QStringLiteral("图片");
    QString text = QStringLiteral("%1 %2 × %3").arg(what, n(size.width()), n(size.height()));
    switch (limit.check) {
    case Width: text += QStringLiteral("，宽度超过上限 %1 像素").arg(n(limit.limit)); break;
    case Height: text += QStringLiteral("，高度超过上限 %1 %2").arg(n(limit.limit), heightUnit(limit.use)); break;
    case Pixels:
        text += QStringLiteral(" 共 %1 像素，超过上限 %2 像素").arg(n(measure(Pixels, size, 0)), n(limit.limit));
        break;
    case Cells: break;
    }
    // The largest size in the same proportions that none of the use's own measures refuses.
    double scale = 1.0;
    // The scale is the smallest ratio any row allows. For a 1000 × 300 static picture that is
    // 864/1000 = 0.864 against 560/300 ≈ 1.87 and sqrt(464000/300000) ≈ 1.24, so 0.864 wins.
    for (const SizeLimit& row : kLimits) {
        if (row.use != limit.use || size.isEmpty())
            continue;
        switch (row.check) {
        case Width: scale = std::min(scale, double(row.limit) / size.width()); break;
        case Height: scale = std::min(scale, double(row.limit) / size.height()); break;
        case Pixels: scale = std::min(scale, std::sqrt(double(row.limit) / (double(size.width()) * size.height()))); break;
        case Cells: break;
        }
    }
    if (scale < 1.0) {
        // Rounded down, and then a dot less on the longer side while a limit still refuses it.
        QSize fits(int(std::floor(size.width() * scale + 1e-9)), int(std::floor(size.height() * scale + 1e-9)));
        // The loop stops at an empty size, so it can never shrink past zero.
        while (!fits.isEmpty() && exceededLimit(limit.use, fits, {Width, Height, Pixels})) {
            // Cross-multiplication compares the current proportions with the original ones; the
            // side that is relatively longer loses a dot.
            if (qint64(fits.width()) * size.height() >= qint64(fits.height()) * size.width())
                fits.rwidth() -= 1;
            else
                fits.rheight() -= 1;
        }
        text += QStringLiteral("；按原比例最大可用 %1 × %2").arg(n(fits.width()), n(fits.height()));
    }
    return text;
}

namespace SizeRefusals {
void setListener(Listener listener)
{
    // Replaces any earlier listener; passing an empty function removes it.
    refusalListener() = std::move(listener);
}
} // namespace SizeRefusals

bool checkSizeLimits(Prompter& prompter, ImageUse use, QSize size)
{
    return showFirstExceeded(prompter, use, size, {Width, Height, Pixels});
}

bool checkCellLimits(Prompter& prompter, ImageUse use, QSize strip)
{
    return showFirstExceeded(prompter, use, strip, {Cells});
}

std::optional<DotMatrix> prepareDots(Prompter& prompter, WorkCanvas& canvas, ImageUse use,
                                     DotThreshold threshold)
{
    // Checked on the raw size, before widening adds columns that the limits do not count.
    if (!checkSizeLimits(prompter, use, canvas.size()))
        return std::nullopt;
    const int cellSize = cellSizeOf(use);
    if (cellSize == 0) {
        WidenCanvas(canvas, 16);
        return ExtractDots(canvas, threshold);
    }
    // The height limit keeps the height at most C, so widening with a minimum height of C makes it
    // exactly C, as ExtractCells requires.
    WidenCanvas(canvas, cellSize, cellSize);
    // Cells can only be counted now, on the widened strip.
    if (!checkCellLimits(prompter, use, canvas.size()))
        return std::nullopt;
    return ExtractCells(canvas, cellSize, threshold);
}

QSize fittedSize(ImageUse use, QSize size)
{
    // An empty size comes back unchanged, which also keeps the divisions below from dividing by
    // zero.
    if (size.isEmpty() || exceededLimit(use, size, {Width, Height, Pixels}) == nullptr)
        return size;
    double scale = 1.0;
    for (const SizeLimit& limit : kLimits) {
        if (limit.use != use)
            continue;
        if (limit.check == Width)
            scale = std::min(scale, double(limit.limit) / size.width());
        else if (limit.check == Height)
            scale = std::min(scale, double(limit.limit) / size.height());
        else if (limit.check == Pixels)
            scale = std::min(scale, std::sqrt(double(limit.limit) / (double(size.width()) * size.height())));
    }
    // Truncated toward zero, but kept at one dot or more per side, so a long thin picture keeps a
    // row.
    QSize fitted(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
    // Rounding of the square root can leave one row or column too many.
    while (exceededLimit(use, fitted, {Width, Height, Pixels}) != nullptr) {
        if (fitted.width() * size.height() >= fitted.height() * size.width())
            fitted.rwidth() = std::max(1, fitted.width() - 1);
        else
            fitted.rheight() = std::max(1, fitted.height() - 1);
        // The loop also stops at 1 × 1, since neither side can shrink further.
        if (fitted == QSize(1, 1))
            break;
    }
    return fitted;
}

bool ScaleToFit(WorkCanvas& canvas, ImageUse use)
{
    const QSize fitted = fittedSize(use, canvas.size());
    // An empty canvas, or one already within the limits, is left alone, and false tells the caller
    // nothing changed.
    if (canvas.isEmpty() || fitted == canvas.size())
        return false;
    // IgnoreAspectRatio is used because fittedSize has already kept the proportions, up to
    // rounding.
    const QImage scaled = canvas.image().scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return canvas.setPicture(scaled);
}

std::optional<DotMatrix> prepareDots(Prompter& prompter, WorkCanvas& canvas, ImageUse use,
                                     const PictureOptions& options)
{
    // Plain options and cell uses go through the threshold path unchanged; scaling to fit,
    // dithering and inversion apply only to row packing uses.
    if (options.isPlain() || cellSizeOf(use) != 0)
        return prepareDots(prompter, canvas, use, options.threshold());
    if (options.scaleToFit)
        ScaleToFit(canvas, use);
    if (!checkSizeLimits(prompter, use, canvas.size()))
        return std::nullopt;
    // The width is taken before widening, so extraction can leave the added columns empty and
    // uninverted.
    const int pictureWidth = canvas.width();
    WidenCanvas(canvas, 16);
    return ExtractDots(canvas, options, pictureWidth);
}
