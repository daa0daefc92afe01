/*
 * Builds the writes a send would make, for the preview, without a port, dialogs or file writes.
 * Each mode goes through the same frame builders and checks as sending, addressed to a default
 * AddressTarget. The result is a list of writes plus a note. An empty list with a note is a
 * refusal, and a non-empty list may still carry a remark. Pictures are rendered on a local
 * WorkCanvas, and anything prepareDots would tell the operator is collected by a NotePrompter and
 * returned as the note.
 */
#include "send/SendPreview.h"

#include "common/NotePrompter.h"
#include "common/TextFile.h"
#include "imaging/DotMatrix.h"
#include "imaging/ImageUse.h"
#include "imaging/WorkCanvas.h"
#include "link/CaptionEncoding.h"
#include "link/SerialLink.h"
#include "send/SendCommands.h"
#include "send/SendLimits.h"
#include "send/StaticTextWrap.h"

namespace {

CommandWrites dotsWrites(WorkCanvas& canvas, ImageUse use, const StaticPlacement& at,
                         const PictureOptions& options)
{
    NotePrompter notes;
    // A failed conversion returns no writes, with the collected note as the refusal's words.
    const std::optional<DotMatrix> dots = prepareDots(notes, canvas, use, options);
    if (!dots)
        return {{}, notes.note()};
    return {{pictureShowFrame(AddressTarget{}, dots->width, dots->height, at), dots->bytes}, {}};
}

CommandWrites scrollText(const SendInputs& in)
{
    const QString hex = EncodeCaptionText(in.editorText);
    // The length check counts groups of four hex digits: 8004 digits count as 2001 and are
    // refused, and 8000 pass.
    if (hex.size() / 4 > kMaxScrollCharacters)
        return {{}, QStringLiteral("超出范围，最多能发送%1个字符").arg(kMaxScrollCharacters)};
    if (hex.isEmpty())
        return {{}, QStringLiteral("没有要发送的字幕内容，请先输入文字")};
    return {scrollTextWrites(AddressTarget{}, false, captionFontOf(in.mode), in.bootScroll, fromHexText(hex)), {}};
}

CommandWrites builtInStaticText(const SendInputs& in)
{
    const bool large = in.mode == SendMode::StaticLargeFont;
    const WrappedStaticText wrapped = WrapStaticText(in.editorText, large, in.lineSpacing);
    QString remark;
    // Exceeding the height is only a remark, and the writes still go out; exceeding the device
    // buffer refuses.
    if (wrapped.tooTall())
        remark = QStringLiteral("输入的字符加上行距结果扫描线大于480，请调整输入字符行数或行距");
    if (wrapped.tooLarge())
        return {{}, QStringLiteral("输入的字符加上行距所占的点阵数据超出设备缓存容量，请调整输入字符或行距")};
    const QByteArray text = fromHexText(EncodeCaptionLines(wrapped.text));
    if (text.isEmpty())
        return {{}, QStringLiteral("没有要发送的文字，请先输入文字")};
    // The frame carries the byte count in one byte, so 256 or more encoded bytes are refused.
    if (text.size() > kMaxStaticTextBytes)
        return {{}, QStringLiteral("输入的字符太多，编码后超过255个字节，请减少字符")};
    QString refusal;
    const std::optional<StaticPlacement> at = staticPlacementOf(in, &refusal);
    if (!at)
        return {{}, refusal};
    return {
        {staticTextFrame(AddressTarget{}, captionFontOf(in.mode), quint8(in.lineSpacing), *at, quint8(text.size())),
         text},
        remark};
}

std::optional<int> chosenEntry(const SendInputs& in, QString& refusal)
{
    const std::optional<int> row = TextFile::parseWholeNumber(in.rowText);
    // The row text is 1-based: "3" becomes entry 2. Empty, non-numeric, zero and negative rows are
    // refused.
    if (in.rowText.trimmed().isEmpty() || !row || *row < 1) {
        refusal = QStringLiteral("先选择要发送的信息");
        return std::nullopt;
    }
    return *row - 1;
}

} // namespace

CommandWrites sendPreviewWrites(const SendInputs& in, const QImage& picture, const PictureOptions& options)
{
    QString refusal;
    switch (in.mode) {
    case SendMode::ScrollLargeFont:
    case SendMode::ScrollSmallFont:
        return scrollText(in);
    case SendMode::ScrollLargeMessage:
    case SendMode::ScrollSmallMessage: {
        const std::optional<int> entry = chosenEntry(in, refusal);
        if (!entry)
            return {{}, refusal};
        // Only the refresh frame is previewed, without a queue second write, with a note that the
        // message's content lives in the device.
        return {{messageRefreshFrame(AddressTarget{}, captionFontOf(in.mode), quint8(*entry))},
                QStringLiteral("图文短信存在设备里，预览画不出它的内容")};
    }
    case SendMode::ScrollShortcut: {
        const std::optional<int> entry = chosenEntry(in, refusal);
        if (!entry)
            return {{}, refusal};
        return {{shortcutScrollFrame(AddressTarget{}, quint8(*entry), 0)},
                QStringLiteral("组合快捷信息存在设备里，预览画不出它的内容")};
    }
    case SendMode::StaticStoredPicture: {
        const std::optional<int> entry = chosenEntry(in, refusal);
        if (!entry)
            return {{}, refusal};
        return {{storedPictureFrame(AddressTarget{}, 0, quint8(*entry), 0)},
                QStringLiteral("预存图片存在设备里，预览只标出它的位置")};
    }
    case SendMode::StaticCustomFont: {
        const std::optional<StaticPlacement> at = staticPlacementOf(in, &refusal);
        if (!at)
            return {{}, refusal};
        StaticTextStyle style = in.customStyle;
        // The dot size field is parsed with rounding; text that does not parse gives size 0, which
        // is passed to the renderer as is.
        style.size = int(TextFile::parseRounded(in.dotSizeText).value_or(0));
        style.lineSpacing = in.lineSpacing;
        WorkCanvas canvas;
        const RenderResult rendered = RenderStaticText(canvas, in.customLines, style);
        if (!rendered.ok())
            return {{}, rendered.error};
        // Default PictureOptions rather than `options`: custom-font text takes the plain
        // threshold.
        return dotsWrites(canvas, ImageUse::SendText, *at, PictureOptions{});
    }
    case SendMode::StaticTemporaryPicture: {
        const std::optional<StaticPlacement> at = staticPlacementOf(in, &refusal);
        if (!at)
            return {{}, refusal};
        WorkCanvas canvas;
        // A null picture, or one the canvas will not take, is reported as no picture chosen.
        if (picture.isNull() || !canvas.setPicture(picture))
            return {{}, QStringLiteral("还没有选择图片")};
        return dotsWrites(canvas, ImageUse::SendPicture, *at, options);
    }
    case SendMode::StaticLargeFont:
    case SendMode::StaticSmallFont:
        return builtInStaticText(in);
    }
    // Reached only for a value outside the listed modes: no writes and no note.
    return {};
}

CommandWrites shortcutPreviewWrites(const ShortcutSegments& segments, int number, MessageSize size)
{
    // No segments: refused with the NothingToStore text.
    if (segments.isEmpty())
        return {{}, NothingToStore.toString()};
    const ShortcutContent content = buildShortcut(segments.preview(), size);
    if (content.body.size() > kMaxShortcutBody)
        return {{}, shortcutTooLongText(content.body.size())};
    const AddressTarget all;
    // A case-insensitive "Pic:" in the preview text marks calls to stored short messages, and only
    // then is the note added.
    const bool calls = segments.preview().contains(QStringLiteral("Pic:"), Qt::CaseInsensitive);
    // The store frame takes the 1-based number, while the scroll frame takes number − 1: shortcut
    // 1 scrolls entry 0.
    return {{shortcutStoreFrame(all, number, size, int(content.body.size()), false), content.body,
             shortcutScrollFrame(all, quint8(number - 1), 0)},
            calls ? QStringLiteral("调用的图文短信存在设备里，预览画不出它们的内容") : QString()};
}
