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

namespace {

std::optional<StaticDots> extractDots(Prompter& prompter, WorkCanvas& canvas, bool picture, const StaticDisplay& at,
                                      int grayAdjustment, const AddressTarget& to, const PictureOptions& chosen = {})
{
    const ImageUse use = picture ? ImageUse::StaticPicture : ImageUse::StaticText;
    const PictureOptions options = optionsFor(picture, chosen, grayAdjustment);
    if (options.scaleToFit)
        ScaleToFit(canvas, use);
    // A picture or text too large for the devices is refused before anything else happens.
    if (!checkSizeLimits(prompter, use, canvas.size()))
        return std::nullopt;
    std::optional<DotMatrix> dots = prepareDots(prompter, canvas, use, options);
    if (!dots)
        return std::nullopt;
    return StaticDots{to, std::move(*dots), at, QString()};
}

CommandWrites writesOf(const std::optional<StaticDots>& prepared, const NotePrompter& notes)
{
    if (!prepared)
        return {{}, notes.note()};
    return {{staticDownloadFrame(prepared->to, prepared->dots.width, prepared->dots.height, prepared->at),
             staticDataBlock(prepared->dots.bytes)},
            {}};
}

} // namespace

CommandWrites staticPictureWrites(WorkCanvas& canvas, const StaticDisplay& at, const PictureOptions& options,
                                  const AddressTarget& to)
{
    if (canvas.isEmpty())
        return {{}, QStringLiteral("还没有选择图片")};
    NotePrompter notes;
    return writesOf(extractDots(notes, canvas, true, at, options.thresholdAdjustment, to, options), notes);
}

CommandWrites staticTextWrites(WorkCanvas& canvas, const QStringList& lines, const StaticTextStyle& style,
                               const StaticDisplay& at, int grayAdjustment, const AddressTarget& to)
{
    canvas.clear();
    const RenderResult rendered = RenderStaticText(canvas, lines, style);
    if (!rendered.ok())
        return {{}, rendered.error};
    NotePrompter notes;
    return writesOf(extractDots(notes, canvas, false, at, grayAdjustment, to), notes);
}

std::optional<StaticDots> PrepareStaticPicture(Prompter& prompter, WorkCanvas& canvas, const StaticDisplay& at,
                                               int grayAdjustment, const QString& startDir,
                                               const StaticResolver& resolve, const PictureOptions& options)
{
    // An empty queue is told before the operator picks a file that could not be sent anyway.
    const std::optional<AddressTarget> to = resolve();
    if (!to)
        return std::nullopt;
    const std::optional<LoadedPicture> picture = LoadPictureFile(prompter, canvas, startDir);
    if (!picture)
        return std::nullopt;
    std::optional<StaticDots> prepared = extractDots(prompter, canvas, true, at, grayAdjustment, *to, options);
    if (prepared)
        prepared->summary = pictureSummary(picture->path, picture->size);
    return prepared;
}

std::optional<StaticDots> PrepareStaticText(Prompter& prompter, WorkCanvas& canvas, const QStringList& lines,
                                            const StaticTextStyle& style, const StaticDisplay& at,
                                            int grayAdjustment, const StaticResolver& resolve)
{
    const std::optional<AddressTarget> to = resolve();
    if (!to)
        return std::nullopt;
    canvas.clear();
    const RenderResult rendered = RenderStaticText(canvas, lines, style);
    if (!rendered.ok()) {
        prompter.critical(rendered.error);
        return std::nullopt;
    }
    std::optional<StaticDots> prepared = extractDots(prompter, canvas, false, at, grayAdjustment, *to);
    if (prepared)
        prepared->summary = lines.join(QLatin1Char(' '));
    return prepared;
}

StaticOutcome StaticDownload::picture(const StaticDisplay& at, int grayAdjustment, const QString& startDir,
                                      const Resolver& resolve)
{
    return send(PrepareStaticPicture(m_prompter, m_canvas, at, grayAdjustment, startDir, resolve, m_options));
}

StaticOutcome StaticDownload::text(const QStringList& lines, const StaticTextStyle& style, const StaticDisplay& at,
                                   int grayAdjustment, const Resolver& resolve)
{
    return send(PrepareStaticText(m_prompter, m_canvas, lines, style, at, grayAdjustment, resolve));
}

StaticOutcome StaticDownload::send(const std::optional<StaticDots>& prepared)
{
    // A port that will not open is told before the please-wait window shows: its message never
    // sits under that window.
    if (!prepared || !m_link.OpenPort())
        return StaticOutcome::NotSent;
    m_progress.show();
    return SendStaticDots(m_link, m_prompter, m_progress, prepared->to, prepared->dots, prepared->at);
}
