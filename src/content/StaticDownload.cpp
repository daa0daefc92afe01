#include "content/StaticDownload.h"

#include "common/NotePrompter.h"
#include "common/Prompter.h"
#include "imaging/DotMatrix.h"
#include "imaging/ImageUse.h"
#include "imaging/PictureFile.h"
#include "imaging/WorkCanvas.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"

namespace {

constexpr quint8 kStaticDownloadMark = 0x02;
// Set only by the start-up picture tools; this panel shows the picture now.
constexpr quint8 kNotStartup = 0x00;

// The options a download applies: a picture's as chosen, text the plain threshold; the threshold is
// the panel's gray adjustment either way.
PictureOptions optionsFor(bool picture, const PictureOptions& chosen, int grayAdjustment)
{
    PictureOptions options = picture ? chosen : PictureOptions{};
    options.thresholdAdjustment = grayAdjustment;
    return options;
}

CommandWrites dotWrites(WorkCanvas& canvas, ImageUse use, const StaticDisplay& at, const PictureOptions& options,
                        const AddressTarget& to)
{
    NotePrompter notes;
    const std::optional<DotMatrix> dots = prepareDots(notes, canvas, use, options);
    if (!dots)
        return {{}, notes.note()};
    return {{staticDownloadFrame(to, dots->width, dots->height, at), staticDataBlock(dots->bytes)}, {}};
}

} // namespace

QByteArray staticDownloadFrame(const AddressTarget& to, int width, int height, const StaticDisplay& at)
{
    QByteArray frame = CommandFrame::build(
        to.target, CommandClass::DotPicture,
        {quint8(width / 8), quint8(height >> 8), quint8(height), quint8(at.x >> 8), quint8(at.x), quint8(at.y >> 8),
         quint8(at.y), at.attribute(), kStaticDownloadMark, to.queueCount, kNotStartup});
    frame += to.queue;
    frame += char(CommandFrame::xorCheck(QByteArrayView(frame).sliced(4)));
    return frame;
}

QByteArray staticDataBlock(const QByteArray& dots)
{
    return dots + char(CommandFrame::xorCheck(dots));
}

CommandWrites staticPictureWrites(WorkCanvas& canvas, const StaticDisplay& at, const PictureOptions& options,
                                  const AddressTarget& to)
{
    if (canvas.isEmpty())
        return {{}, QStringLiteral("还没有选择图片")};
    return dotWrites(canvas, ImageUse::StaticPicture, at, options, to);
}

CommandWrites staticTextWrites(WorkCanvas& canvas, const QStringList& lines, const StaticTextStyle& style,
                               const StaticDisplay& at, int grayAdjustment, const AddressTarget& to)
{
    canvas.clear();
    const RenderResult rendered = RenderStaticText(canvas, lines, style);
    if (!rendered.ok())
        return {{}, rendered.error};
    return dotWrites(canvas, ImageUse::StaticText, at, optionsFor(false, {}, grayAdjustment), to);
}

StaticOutcome SendStaticDots(SerialLink& link, Prompter& prompter, DownloadProgress& progress, const AddressTarget& to,
                             const DotMatrix& dots, const StaticDisplay& at)
{
    // Open already when the download opened it before showing the please-wait window.
    if (!link.OpenPort()) {
        progress.hide();
        return StaticOutcome::NotSent;
    }
    if (!link.WriteBytes(staticDownloadFrame(to, dots.width, dots.height, at))) {
        progress.hide();
        return StaticOutcome::LineFailed;
    }
    // Every addressed device acknowledges: a broadcast or a queue gets one 0x99 from each.
    if (link.ReceiveAcknowledgements(kAckStored, kParameterReplyMs) <= 0) {
        link.ClosePort();
        progress.hide();
        // A line that went away during the wait has been reported already.
        if (link.failed())
            return StaticOutcome::LineFailed;
        prompter.inform(QStringLiteral("参数传送后通信应答错误！1"));
        return StaticOutcome::NoParameterAck;
    }
    progress.followBlock();
    if (!link.WriteBytes(staticDataBlock(dots.bytes))) {
        progress.hide();
        return StaticOutcome::LineFailed;
    }
    // The write returns once the port has taken the block, which may be long before the block has
    // crossed the line (a 58 KB block needs 15 s at 38,400 baud). The device answers only after
    // storing it, so its time starts when the last byte has reached it.
    const bool stored = link.ReceiveAcknowledgements(kAckStored, kDataReplyMs, link.msStillOnLine()) > 0;
    // The port is free before the operator reads the outcome, however long that takes.
    link.ClosePort();
    progress.hide();
    if (stored) {
        prompter.inform(QStringLiteral("下载完成！"));
        return StaticOutcome::Done;
    }
    if (link.failed())
        return StaticOutcome::LineFailed;
    prompter.inform(QStringLiteral("图片数据传送后通信应答错误！2"));
    return StaticOutcome::NoDataAck;
}

StaticDownload::StaticDownload(SerialLink& link, Prompter& prompter, WorkCanvas& canvas, DownloadProgress& progress)
    : m_link(link), m_prompter(prompter), m_canvas(canvas), m_progress(progress)
{
}

StaticOutcome StaticDownload::picture(const StaticDisplay& at, int grayAdjustment, const QString& startDir,
                                      const Resolver& resolve)
{
    // An empty queue is told before the operator picks a file that could not be sent anyway.
    const std::optional<AddressTarget> to = resolve();
    if (!to)
        return StaticOutcome::NotSent;
    if (!LoadPictureFile(m_prompter, m_canvas, startDir))
        return StaticOutcome::NotSent;
    return send(true, at, grayAdjustment, *to);
}

StaticOutcome StaticDownload::text(const QStringList& lines, const StaticTextStyle& style, const StaticDisplay& at,
                                   int grayAdjustment, const Resolver& resolve)
{
    const std::optional<AddressTarget> to = resolve();
    if (!to)
        return StaticOutcome::NotSent;
    m_canvas.clear();
    const RenderResult rendered = RenderStaticText(m_canvas, lines, style);
    if (!rendered.ok()) {
        m_prompter.critical(rendered.error);
        return StaticOutcome::NotSent;
    }
    return send(false, at, grayAdjustment, *to);
}

StaticOutcome StaticDownload::send(bool picture, const StaticDisplay& at, int grayAdjustment, const AddressTarget& to)
{
    const ImageUse use = picture ? ImageUse::StaticPicture : ImageUse::StaticText;
    const PictureOptions options = optionsFor(picture, m_options, grayAdjustment);
    if (options.scaleToFit)
        ScaleToFit(m_canvas, use);
    // A picture or text too large for the devices is refused before the please-wait window shows,
    // and so is a port that will not open: its message never sits under that window.
    if (!checkSizeLimits(m_prompter, use, m_canvas.size()) || !m_link.OpenPort())
        return StaticOutcome::NotSent;
    m_progress.show();
    const std::optional<DotMatrix> dots = prepareDots(m_prompter, m_canvas, use, options);
    if (!dots) {
        m_link.ClosePort();
        m_progress.hide();
        return StaticOutcome::NotSent;
    }
    return SendStaticDots(m_link, m_prompter, m_progress, to, *dots, at);
}
