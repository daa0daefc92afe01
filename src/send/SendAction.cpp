/*
 * Turns what the send panel holds into a line plan and puts it on the serial line. prepare checks
 * the timer field and builds a SendPlan: scrollText handles the two scrolling font modes and
 * listOrStatic handles the rest. TransmitSendPlan then writes the plan, and finish keeps the sent
 * text and the panel's parameters. Every refusal is shown through the prompter before the port is
 * opened. A send that is refused or fails never reaches finish, so the memo and parameter files
 * stay as they were.
 */
#include "send/SendAction.h"

#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "common/TextFile.h"
#include "imaging/DotMatrix.h"
#include "imaging/ImageUse.h"
#include "imaging/PictureFile.h"
#include "imaging/WorkCanvas.h"
#include "link/CaptionEncoding.h"
#include "link/SerialLink.h"
#include "records/RecordFile.h"
#include "send/SendCommands.h"
#include "send/SendLimits.h"
#include "send/StaticParamFile.h"
#include "send/StaticTextWrap.h"

#include <QScopeGuard>

namespace {

const QString kErrorTitle = QStringLiteral("错误");

int listRows(SendMode mode)
{
    // A mode with no record file has no list, so no row is asked for and the entry stays 0.
    const RecordFile* file = findRecordFile(QString::fromLatin1(recordFileOf(mode)));
    return file ? file->slotCount : 0;
}

} // namespace

SendAction::SendAction(SerialLink& link, Prompter& prompter, Clock& clock, const ProgramDirs& dirs,
                       WorkCanvas& canvas)
    : m_link(&link), m_prompter(prompter), m_clock(&clock), m_dirs(dirs), m_canvas(canvas)
{
}

// Without a link and clock only prepare and the steps behind it may be used; run asserts that both
// are present.
SendAction::SendAction(Prompter& prompter, const ProgramDirs& dirs, WorkCanvas& canvas)
    : m_prompter(prompter), m_dirs(dirs), m_canvas(canvas)
{
}

SendResult SendAction::run(const SendInputs& in, const Resolver& resolveAddress)
{
    const std::optional<SendPlan> plan = prepare(in, resolveAddress);
    Q_ASSERT(m_link && m_clock);
    // A refused or failed send returns a default result without calling finish, so nothing is
    // remembered or saved for it.
    if (!plan || !TransmitSendPlan(*m_link, *m_clock, *plan, m_longTransfer))
        return {};
    return finish(in, *plan);
}

std::optional<SendPlan> SendAction::prepare(const SendInputs& in, const Resolver& resolveAddress)
{
    // The entry rule keeps the field at most 60000; an empty field means no automatic close.
    int seconds = 0;
    if (!in.secondsText.trimmed().isEmpty()) {
        const std::optional<qint64> value = TextFile::parseRounded(in.secondsText);
        // Example: "90" gives 90 seconds, and "-1" or "60001" is refused. An empty field leaves 0,
        // for which TransmitSendPlan sends no close frame.
        if (!value || *value < 0 || *value > kMaxSeconds) {
            m_prompter.critical(QStringLiteral("定时时间必须为0-60000的十进制数"), kErrorTitle);
            return std::nullopt;
        }
        seconds = int(*value);
    }
    // Seconds and the layer are set here on whatever plan comes back, since scrollText ignores the
    // seconds it is given.
    std::optional<SendPlan> plan = in.mode == SendMode::ScrollLargeFont || in.mode == SendMode::ScrollSmallFont
                                       ? scrollText(in, seconds, resolveAddress)
                                       : listOrStatic(in, seconds, resolveAddress);
    if (plan) {
        plan->seconds = seconds;
        plan->scrollLayer = isScrollMode(in.mode);
    }
    return plan;
}

SendResult SendAction::finish(const SendInputs& in, const SendPlan& plan)
{
    SendResult result;
    result.sent = true;
    result.countdownSeconds = plan.seconds;
    // Only plans that set remembered write a memo: scroll text, built-in static text, and custom
    // text laid out horizontally.
    if (plan.remembered) {
        remember(in.mode, *plan.remembered);
        result.lastText = plan.remembered;
    }
    // listOrStatic sets keepsParams on every plan it returns.
    if (plan.keepsParams)
        saveParams(in);
    return result;
}

std::optional<SendPlan> SendAction::scrollText(const SendInputs& in, int seconds, const Resolver& resolveAddress)
{
    Q_UNUSED(seconds);
    const QString hex = EncodeCaptionText(in.editorText);
    // One character is counted for each four hex digits of the encoding.
    if (hex.size() / 4 > kMaxScrollCharacters) {
        m_prompter.critical(QStringLiteral("超出范围，最多能发送%1个字符").arg(kMaxScrollCharacters), kErrorTitle);
        return std::nullopt;
    }
    // Nothing to scroll: a frame announcing zero bytes would leave the device's line empty.
    if (hex.isEmpty()) {
        m_prompter.critical(QStringLiteral("没有要发送的字幕内容，请先输入文字"), kErrorTitle);
        return std::nullopt;
    }
    // The address is asked for only after the text passes, and a declined confirmation of
    // unshowable characters ends the send.
    const std::optional<AddressTarget> to = resolveAddress();
    if (!to || !goesOnAirAsShown(in.editorText))
        return std::nullopt;
    SendPlan plan;
    plan.to = *to;
    plan.plan.parts = scrollTextWrites(*to, in.button == 1, captionFontOf(in.mode), in.bootScroll, fromHexText(hex));
    plan.remembered = in.editorText;
    plan.summary = in.editorText;
    return plan;
}

std::optional<SendPlan> SendAction::listOrStatic(const SendInputs& in, int seconds, const Resolver& resolveAddress)
{
    const int rows = listRows(in.mode);
    // For the shortcut list an empty row is refused before the address is asked for; the other
    // list modes check it afterwards.
    if (in.mode == SendMode::ScrollShortcut && in.rowText.trimmed().isEmpty()) {
        m_prompter.critical(QStringLiteral("先选择要发送的信息"));
        return std::nullopt;
    }
    const std::optional<AddressTarget> to = resolveAddress();
    if (!to)
        return std::nullopt;
    int entry = 0;
    if (rows > 0) {
        if (in.rowText.trimmed().isEmpty()) {
            m_prompter.critical(QStringLiteral("先选择要发送的信息"));
            return std::nullopt;
        }
        const std::optional<int> row = TextFile::parseWholeNumber(in.rowText);
        if (!row || *row < 1 || *row > rows) {
            m_prompter.critical(QStringLiteral("行号必须为1-%1之间的整数").arg(rows), kErrorTitle);
            return std::nullopt;
        }
        // The entry is zero-based: row "3" of 10 becomes entry 2, and the summary becomes "第 3 条".
        entry = *row - 1;
    }

    // Everything that can refuse or ask (checks, the picture dialog, rendering) comes before the
    // port is opened, so the port is never held while the operator decides.
    std::optional<Prepared> prepared;
    switch (in.mode) {
    case SendMode::ScrollLargeMessage:
    case SendMode::ScrollSmallMessage:
        prepared.emplace();
        // Button 0 sends the refresh frame through addressedWrites; any other button sends the
        // append frame by itself.
        if (in.button == 0) {
            prepared->plan.parts = addressedWrites(messageRefreshFrame(*to, captionFontOf(in.mode), quint8(entry)), *to);
        } else {
            prepared->plan.parts.append(messageAppendFrame(*to, captionFontOf(in.mode), quint8(entry)));
        }
        break;
    case SendMode::ScrollShortcut:
        prepared.emplace();
        prepared->plan.parts.append(shortcutScrollFrame(*to, quint8(entry), quint8(in.button)));
        break;
    case SendMode::StaticStoredPicture:
        prepared.emplace();
        // The seconds go into this frame as well; since they are at most 60000, they fit in 16
        // bits.
        prepared->plan.parts.append(storedPictureFrame(*to, quint8(in.button), quint8(entry), quint16(seconds)));
        break;
    case SendMode::StaticCustomFont: prepared = customFont(in, *to); break;
    case SendMode::StaticTemporaryPicture: prepared = temporaryPicture(in, *to); break;
    case SendMode::StaticLargeFont:
    case SendMode::StaticSmallFont: prepared = builtInStaticText(in, *to); break;
    // These modes are handled by scrollText; reaching here leaves prepared empty and ends the
    // send.
    case SendMode::ScrollLargeFont:
    case SendMode::ScrollSmallFont: break;
    }
    // A refused text or picture, or a cancelled choice, ends the send: no automatic close.
    if (!prepared)
        return std::nullopt;
    prepared->to = *to;
    prepared->keepsParams = true;
    if (rows > 0 && prepared->summary.isEmpty())
        prepared->summary = QStringLiteral("第 %1 条").arg(entry + 1);
    return prepared;
}

bool TransmitSendPlan(SerialLink& link, Clock& clock, const SendPlan& send, const std::function<void(bool)>& longTransfer)
{
    const LinePlan& plan = send.plan;
    // If the port cannot be opened the long-transfer notice is never shown, so there is nothing to
    // hide.
    if (!link.OpenPort())
        return false;
    qint64 total = 0;
    for (const QByteArray& part : plan.parts)
        total += part.size();
    // The notice is shown only when a callback is set and the whole plan, counted by its bytes,
    // takes longer on the line than kLongTransferMs.
    const bool shown = longTransfer && link.msOnLine(total) > SendAction::kLongTransferMs;
    if (shown)
        longTransfer(true);
    // The guard hides the notice on every return after this point, including a failed write.
    const auto hide = qScopeGuard([&] {
        if (shown)
            longTransfer(false);
    });
    bool ok = true;
    for (qsizetype i = 0; ok && i < plan.parts.size(); ++i) {
        // The pause comes once, between the first part and the second: a dots plan waits 2 ms
        // between the picture frame and its dot bytes.
        if (i == 1 && plan.pauseAfterFirstMs > 0)
            clock.pause(plan.pauseAfterFirstMs);
        ok = link.WriteBytes(plan.parts.at(i)) && link.DrainOutput();
    }
    // With a settle time the port is closed first and its state checked, then the wait runs with
    // the port closed; a failure there skips the close frame.
    if (ok && plan.settleMs > 0) {
        link.ClosePort();
        ok = !link.failed();
        clock.pause(plan.settleMs);
    }
    // The timer frame goes out on a fresh opening after 20 ms. A picture sent with 30 seconds ends
    // with: close, 500 ms, 20 ms, reopen, then the close frame for 30 seconds.
    if (ok && send.seconds > 0) {
        clock.pause(20);
        ok = link.OpenPort() && link.WriteBytes(autoCloseFrame(send.to, quint16(send.seconds), send.scrollLayer)) &&
             link.DrainOutput();
    }
    link.ClosePort();
    // A cancel reported by the link counts as failure even when every write went through.
    return ok && !link.failed() && !link.cancelled();
}

CaptionFont captionFontOf(SendMode mode)
{
    switch (mode) {
    case SendMode::ScrollSmallFont:
    case SendMode::ScrollSmallMessage:
    case SendMode::StaticSmallFont: return CaptionFont::Small;
    default: return CaptionFont::Large;
    }
}

std::optional<StaticPlacement> staticPlacementOf(const SendInputs& in, QString* refusal)
{
    // The entry rule lets an empty or negative position through; no position byte can carry those.
    const std::optional<qint64> vertical = TextFile::parseRounded(in.verticalPositionText);
    // Example: "-3" or "600" is refused. refusal must point to a string, since it is written on
    // every refusal without a check.
    if (!vertical || *vertical < 0 || *vertical > kMaxVerticalPosition) {
        *refusal = QStringLiteral("垂直位置必须为0-590的十进制数");
        return std::nullopt;
    }
    StaticPlacement at;
    at.horizontalOffset = quint8(in.horizontalOffset);
    at.verticalPosition = quint16(*vertical);
    at.background = quint8(in.background);
    at.brightness = quint8(in.brightness);
    return at;
}

std::optional<StaticPlacement> SendAction::placement(const SendInputs& in)
{
    QString refusal;
    const std::optional<StaticPlacement> at = staticPlacementOf(in, &refusal);
    if (!at)
        m_prompter.critical(refusal, kErrorTitle);
    return at;
}

std::optional<SendAction::Prepared> SendAction::customFont(const SendInputs& in, const AddressTarget& to)
{
    const std::optional<StaticPlacement> at = placement(in);
    if (!at)
        return std::nullopt;
    StaticTextStyle style = in.customStyle;
    // A dot size that does not parse is passed as 0.
    style.size = int(TextFile::parseRounded(in.dotSizeText).value_or(0));
    style.lineSpacing = in.lineSpacing;
    // prepareDots is given the same canvas the text has just been rendered into, so rendering has
    // to come first.
    const RenderResult rendered = RenderStaticText(m_canvas, in.customLines, style);
    if (!rendered.ok()) {
        m_prompter.critical(rendered.error);
        return std::nullopt;
    }
    const std::optional<DotMatrix> dots =
        prepareDots(m_prompter, m_canvas, ImageUse::SendText, DotThreshold());
    if (!dots)
        return std::nullopt;
    Prepared p;
    p.plan = dotsPlan(to, *at, *dots);
    p.summary = in.editorText;
    // Turned into columns, the editor shows a form of the text that is not kept.
    if (in.horizontal)
        p.remembered = in.editorText;
    return p;
}

std::optional<SendAction::Prepared> SendAction::temporaryPicture(const SendInputs& in, const AddressTarget& to)
{
    const std::optional<StaticPlacement> at = placement(in);
    if (!at)
        return std::nullopt;
    // The operator picks the file here; cancelling ends the send before any dots are made.
    const std::optional<LoadedPicture> picture = LoadPictureFile(m_prompter, m_canvas, m_dirs.programDir());
    if (!picture)
        return std::nullopt;
    // The picture's conversion uses the options kept in m_pictureOptions, whereas custom text uses
    // a default DotThreshold.
    const std::optional<DotMatrix> dots = prepareDots(m_prompter, m_canvas, ImageUse::SendPicture, m_pictureOptions);
    if (!dots)
        return std::nullopt;
    Prepared p;
    p.plan = dotsPlan(to, *at, *dots);
    // The summary names the picture's path and size rather than any text.
    p.summary = pictureSummary(picture->path, picture->size);
    return p;
}

LinePlan SendAction::dotsPlan(const AddressTarget& to, const StaticPlacement& at, const DotMatrix& dots)
{
    LinePlan plan;
    plan.parts = {pictureShowFrame(to, dots.width, dots.height, at), dots.bytes};
    plan.pauseAfterFirstMs = 2;
    // The device needs time to take the picture in before the next command.
    plan.settleMs = 500;
    return plan;
}

std::optional<SendAction::Prepared> SendAction::builtInStaticText(const SendInputs& in, const AddressTarget& to)
{
    const bool large = in.mode == SendMode::StaticLargeFont;
    const WrappedStaticText wrapped = WrapStaticText(in.editorText, large, in.lineSpacing);
    // A text that is too tall is only warned about and still sent; a text that is too large stops
    // here.
    if (wrapped.tooTall())
        m_prompter.critical(QStringLiteral("输入的字符加上行距结果扫描线大于480，请调整输入字符行数或行距"));
    if (wrapped.tooLarge()) {
        m_prompter.critical(QStringLiteral("输入的字符加上行距所占的点阵数据超出设备缓存容量，请调整输入字符或行距"));
        return std::nullopt;
    }
    const QByteArray text = fromHexText(EncodeCaptionLines(wrapped.text));
    if (text.isEmpty()) {
        m_prompter.critical(QStringLiteral("没有要发送的文字，请先输入文字"), kErrorTitle);
        return std::nullopt;
    }
    // The frame carries the byte count in one byte.
    if (text.size() > kMaxStaticTextBytes) {
        m_prompter.critical(QStringLiteral("输入的字符太多，编码后超过255个字节，请减少字符"), kErrorTitle);
        return std::nullopt;
    }
    // The placement is checked after the text, so a text that is too long is reported first.
    const std::optional<StaticPlacement> at = placement(in);
    if (!at || !goesOnAirAsShown(in.editorText))
        return std::nullopt;
    Prepared p;
    // The byte count fits quint8 because of the size check above.
    p.plan.parts = {staticTextFrame(to, captionFontOf(in.mode), quint8(in.lineSpacing), *at, quint8(text.size())), text};
    p.remembered = in.editorText;
    p.summary = in.editorText;
    return p;
}

bool SendAction::goesOnAirAsShown(const QString& text)
{
    // The device would show a full-width question mark for each of these, without a word.
    const QStringList unshowable = UnshowableCharacters(text);
    // With nothing unshowable the send goes on without asking; otherwise the operator's answer
    // decides.
    if (unshowable.isEmpty())
        return true;
    return m_prompter.confirm(
        QStringLiteral("以下字符设备无法显示：%1，仍然发送吗？").arg(unshowable.join(QLatin1Char(' '))));
}

void SendAction::remember(SendMode mode, const QString& text)
{
    // An empty text leaves the memo of an earlier send alone.
    if (text.isEmpty())
        return;
    // Each mode keeps its own memo, named by lastTextFileOf with ".TXT" added.
    m_dirs.saveText(QString::fromLatin1(lastTextFileOf(mode)) + QStringLiteral(".TXT"), text);
}

void SendAction::saveParams(const SendInputs& in)
{
    const QString file = QString::fromLatin1(staticParamFileOf(in.mode));
    // Modes without a parameter file save nothing.
    if (file.isEmpty())
        return;
    StaticParams p;
    p.horizontal = in.horizontal;
    p.fontIndex = in.fontIndex;
    p.brightness = in.brightness;
    p.dotSize = in.dotSizeText;
    p.lineSpacing = in.lineSpacing;
    p.horizontalOffset = in.horizontalOffset;
    p.verticalPosition = in.verticalPositionText;
    // A shift of 0 is kept as 20, and a shift of -5 as 15.
    p.shift = in.customStyle.shift + 20; // the list position: entry 20 is "原形"
    p.heightIncrease = in.customStyle.extraHeight;
    p.background = in.background;
    p.bold = in.customStyle.bold ? 1 : 0;
    // A failed write is only logged; the send itself has already succeeded.
    if (!StaticParamFile::write(m_dirs.saveFile(file), p))
        qWarning("cannot write %s", qPrintable(file));
}
