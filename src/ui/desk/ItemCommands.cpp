/*
 * Turns rundown items into line commands, and maps between send-panel inputs and rundown items
 * both ways. build picks one of three builders by item kind, and submit hands the result to
 * CommandGuard or records it there as not sent. Items run without an operator use ItemPrompter,
 * which answers the picture dialog with the item's file and keeps the first message as the
 * refusal. submitScheduled wraps the command's run so that a run starting too long after its time
 * ends as Late.
 */
#include "ui/desk/ItemCommands.h"

#include "common/Prompter.h"
#include "common/TextFile.h"
#include "common/WallClock.h"
#include "desk/ScheduleRunner.h"
#include "content/StaticDownload.h"
#include "device/Maintenance.h"
#include "ui/panels/static/StaticPanel.h"
#include "engine/LineSession.h"
#include "ui/shell/CommandGuard.h"
#include "ui/widgets/TextHolder.h"
#include "ui/widgets/Twips.h"

#include <algorithm>

namespace {

// Answers the picture dialog with the item's own file. With no one to ask, the first message is
// kept as the reason and a question is answered yes: the operator said yes when the item was made.
class ItemPrompter final : public Prompter
{
public:
    ItemPrompter(Prompter* operatorPrompter, QString picturePath)
        : m_operator(operatorPrompter), m_picturePath(std::move(picturePath))
    {
    }

    MsgAnswer message(const MessageRequest& request) override
    {
        // With an operator, every message goes to them; only the file dialogs stay answered here.
        if (m_operator)
            return m_operator->message(request);
        if (request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel)
            return MsgAnswer::Yes;
        if (m_note.isEmpty())
            m_note = request.text;
        return request.defaultAnswer;
    }
    // Every open-file dialog gets the item's stored picture path, whatever it asks for.
    QString openFile(const FileRequest&) override { return m_picturePath; }
    QString saveFile(const SaveRequest&) override { return QString(); }

    QString note() const { return m_note; }

private:
    Prompter* m_operator;
    QString m_picturePath;
    QString m_note;
};

// Unparseable text counts as 0 and the result is clamped to 0..65535, so "70000" gives 65535 and
// "-5" gives 0.
int secondsOf(const QString& text)
{
    return int(std::clamp<qint64>(TextFile::parseRounded(text).value_or(0), 0, 65535));
}

bool attended(CommandSource source)
{
    // Operator and rundown commands have someone to see a message; any other source, such as the
    // schedule, runs unattended.
    return source == CommandSource::Operator || source == CommandSource::Rundown;
}

} // namespace

std::optional<RundownItem> itemFromSend(const SendInputs& in, const AddressTarget& to)
{
    RundownItem item;
    item.target = rundownTargetOf(to);
    RundownInputs& i = item.inputs;
    // Button 1 is the second send button, and its meaning depends on the mode: append for scroll
    // text and messages, boot caption for shortcut and stored picture.
    const bool second = in.button == 1;
    i.text = in.editorText;
    i.autoCloseSeconds = secondsOf(in.secondsText);
    // Unparseable fields fall back to defaults: slot 1, y 150 and, further down, dot size 32.
    i.slot = int(TextFile::parseRounded(in.rowText).value_or(1));
    i.horizontalOffset = in.horizontalOffset;
    i.y = int(TextFile::parseRounded(in.verticalPositionText).value_or(150));
    i.background = in.background;
    i.brightness = in.brightness;
    i.lineSpacing = in.lineSpacing;
    switch (in.mode) {
    case SendMode::ScrollLargeFont:
    case SendMode::ScrollSmallFont:
        item.kind = RundownKind::ScrollText;
        i.size = in.mode == SendMode::ScrollSmallFont ? CaptionSize::Small : CaptionSize::Large;
        i.append = second;
        i.bootCaption = in.bootScroll;
        break;
    case SendMode::ScrollLargeMessage:
    case SendMode::ScrollSmallMessage:
        item.kind = RundownKind::StoredMessage;
        i.size = in.mode == SendMode::ScrollSmallMessage ? CaptionSize::Small : CaptionSize::Large;
        i.append = second;
        break;
    case SendMode::ScrollShortcut:
        item.kind = RundownKind::Shortcut;
        i.bootCaption = second;
        break;
    case SendMode::StaticStoredPicture:
        item.kind = RundownKind::StoredPicture;
        i.bootCaption = second;
        break;
    case SendMode::StaticCustomFont:
        item.kind = RundownKind::StaticCustomText;
        i.fontFamily = in.customStyle.family;
        i.dotSize = int(TextFile::parseRounded(in.dotSizeText).value_or(32));
        i.bold = in.customStyle.bold;
        i.shift = in.customStyle.shift;
        i.extraHeight = in.customStyle.extraHeight;
        // Stored as vertical, the inverse of the panel's horizontal flag; sendInputsOf flips it
        // back.
        i.vertical = !in.horizontal;
        break;
    case SendMode::StaticTemporaryPicture:
        item.kind = RundownKind::TemporaryPicture;
        break;
    case SendMode::StaticLargeFont:
    case SendMode::StaticSmallFont:
        item.kind = RundownKind::StaticBuiltInText;
        i.size = in.mode == SendMode::StaticSmallFont ? CaptionSize::Small : CaptionSize::Large;
        break;
    }
    // Every path fills the item, so the optional is never empty here.
    return item;
}

std::optional<SendInputs> sendInputsOf(const RundownItem& item)
{
    const RundownInputs& i = item.inputs;
    const bool small = i.size == CaptionSize::Small;
    SendInputs in;
    in.editorText = i.text;
    in.rowText = QString::number(i.slot);
    // Zero seconds round-trips to empty text, which secondsOf reads back as 0.
    in.secondsText = i.autoCloseSeconds > 0 ? QString::number(i.autoCloseSeconds) : QString();
    in.horizontalOffset = i.horizontalOffset;
    in.verticalPositionText = QString::number(i.y);
    in.background = i.background;
    in.brightness = i.brightness;
    in.lineSpacing = i.lineSpacing;
    switch (item.kind) {
    case RundownKind::ScrollText:
        in.mode = small ? SendMode::ScrollSmallFont : SendMode::ScrollLargeFont;
        in.button = i.append ? 1 : 0;
        in.bootScroll = i.bootCaption;
        return in;
    case RundownKind::StoredMessage:
        in.mode = small ? SendMode::ScrollSmallMessage : SendMode::ScrollLargeMessage;
        in.button = i.append ? 1 : 0;
        return in;
    case RundownKind::Shortcut:
        in.mode = SendMode::ScrollShortcut;
        in.button = i.bootCaption ? 1 : 0;
        return in;
    case RundownKind::StoredPicture:
        in.mode = SendMode::StaticStoredPicture;
        in.button = i.bootCaption ? 1 : 0;
        return in;
    case RundownKind::StaticBuiltInText:
        in.mode = small ? SendMode::StaticSmallFont : SendMode::StaticLargeFont;
        return in;
    case RundownKind::StaticCustomText:
        in.mode = SendMode::StaticCustomFont;
        in.horizontal = !i.vertical;
        in.dotSizeText = QString::number(i.dotSize);
        in.customStyle.family = i.fontFamily;
        in.customStyle.bold = i.bold;
        in.customStyle.shift = i.shift;
        in.customStyle.extraHeight = i.extraHeight;
        return in;
    case RundownKind::TemporaryPicture:
        in.mode = SendMode::StaticTemporaryPicture;
        return in;
    // Fixed-picture and caption-switch items have no send-panel form; build gives them their own
    // builders.
    case RundownKind::StaticPicture:
    case RundownKind::CaptionSwitch: break;
    }
    return std::nullopt;
}

QString itemCommandWords(const RundownItem& item)
{
    QString words = rundownKindText(item.kind);
    if (item.kind == RundownKind::CaptionSwitch)
        words = item.inputs.switchOn ? QStringLiteral("字幕开") : QStringLiteral("字幕关");
    // A label equal to the words is dropped; a label "A" on a caption-off switch gives "字幕关：A".
    return item.label.isEmpty() || item.label == words ? words : words + QStringLiteral("：") + item.label;
}

std::function<CommandResult(LineSession&)> sendPlanRun(SendPlan plan)
{
    // The devices do not answer anything the send panel sends.
    return [plan = std::move(plan)](LineSession& session) {
        // The callback hides the progress when started is false, and otherwise shows it and
        // follows the transfer.
        const bool sent = TransmitSendPlan(session.link(), session.clock(), plan, [&session](bool started) {
            if (!started)
                return session.hideProgress();
            session.showProgress(QStringLiteral("正在发送请稍等..."));
            session.followTransfer();
        });
        // A plan that went out is Unconfirmed, one that did not is Refused.
        return session.result(sent ? Outcome::Unconfirmed : Outcome::Refused);
    };
}

SendRecord missedRun(const RundownItem& item, const QDateTime& at, const LinePlace& place)
{
    SendRecord missed;
    missed.at = at;
    missed.source = SendSource::Schedule;
    missed.command = itemCommandWords(item);
    missed.target = targetText(item.target);
    // E.g. port number 3 gives COM3.
    missed.port = QStringLiteral("COM%1").arg(place.portNumber);
    missed.device = place.devicePath;
    missed.baud = place.baud();
    missed.outcome = SendOutcome::Missed;
    missed.summary = item.inputs.text;
    missed.error = QStringLiteral("错过定时，未补发");
    // The item's replay JSON travels with the record, as it does with commands from build.
    missed.replay = replayToJson(item);
    return missed;
}

ItemCommands::ItemCommands(Prompter& prompter, const ProgramDirs& dirs, WorkCanvas& canvas, TextHolder* holder,
                           CommandGuard& guard)
    : m_prompter(prompter), m_dirs(dirs), m_canvas(canvas), m_holder(holder), m_guard(guard)
{
}

ItemCommands::Built ItemCommands::build(const RundownItem& item, CommandSource source)
{
    // Attended sources get the operator's prompter; others get none, so their messages are kept as
    // the refusal reason.
    ItemPrompter prompter(attended(source) ? &m_prompter : nullptr, item.inputs.picturePath);
    std::optional<LineCommand> command;
    if (item.kind == RundownKind::CaptionSwitch)
        command = captionSwitch(item);
    else if (item.kind == RundownKind::StaticPicture)
        command = staticPicture(item, prompter);
    else
        command = sendPanelCommand(item, prompter);
    if (!command)
        return {std::nullopt, prompter.note().isEmpty() ? QStringLiteral("未发送") : prompter.note()};
    command->source = source;
    command->replay = replayToJson(item);
    return {std::move(command), QString()};
}

quint64 ItemCommands::submit(const RundownItem& item, CommandSource source, LineQueue::Done done,
                             const std::function<void(LineCommand&)>& shape)
{
    Built built = build(item, source);
    // A command that could not be built still goes to the guard as not sent, with the item's
    // words, target and replay. The reason is passed only for unattended sources, since with an
    // operator the message already went to them. 0 is returned in place of an id.
    if (!built.command) {
        LineCommand never = m_guard.command(itemCommandWords(item));
        never.source = source;
        never.target = targetText(item.target);
        never.replay = replayToJson(item);
        m_guard.notSent(never, attended(source) ? QString() : built.refusal);
        return 0;
    }
    // shape can rewrite the command, for example its run, before the guard queues it.
    if (shape)
        shape(*built.command);
    return m_guard.submit(std::move(*built.command), std::move(done));
}

quint64 ItemCommands::submitScheduled(const RundownItem& item, const QDateTime& at, const WallClock& clock,
                                      LineQueue::Done done)
{
    // The clock is captured by address, so it must outlive the queued command.
    const WallClock* wall = &clock;
    return submit(item, CommandSource::Schedule, std::move(done), [at, wall](LineCommand& command) {
        command.run = [at, wall, run = std::move(command.run)](LineSession& session) {
            // Lateness is measured when the queue runs the command, so time spent waiting in the
            // queue counts: a run starting more than kRunLatenessMs after at ends as Late without
            // sending.
            if (at.msecsTo(wall->nowUtc()) > kRunLatenessMs)
                return CommandResult::of(Outcome::Late);
            return run(session);
        };
    });
}

std::optional<LineCommand> ItemCommands::sendPanelCommand(const RundownItem& item, Prompter& prompter)
{
    std::optional<SendInputs> in = sendInputsOf(item);
    if (!in)
        return std::nullopt;
    if (in->mode == SendMode::StaticCustomFont) {
        // Custom-font text needs the text holder to split it into lines; without one, the prompter
        // reports it and nothing is sent.
        if (!m_holder) {
            prompter.critical(QStringLiteral("没有屏幕时不能绘制自定义字体文字"));
            return std::nullopt;
        }
        // As the send panel lays it out: wide enough that none of the text's own lines wraps.
        const TextHolder::Restorer keep(*m_holder);
        m_holder->setText(in->editorText);
        m_holder->setWidth(Twips::toPx(10000));
        // customLines carries the holder's line breaks into the send inputs.
        in->customLines = m_holder->lines();
    }
    SendAction action(prompter, m_dirs, m_canvas);
    PictureOptions options;
    // Only the threshold adjustment comes from the item; the other picture options keep their
    // defaults.
    options.thresholdAdjustment = item.inputs.threshold;
    action.setPictureOptions(options);
    const AddressTarget to = addressTargetOf(item.target);
    // The address resolver returns the item's stored target rather than asking anyone.
    const std::optional<SendPlan> plan = action.prepare(*in, [&] { return std::optional<AddressTarget>(to); });
    if (!plan)
        return std::nullopt;
    LineCommand command = m_guard.command(itemCommandWords(item));
    // The target shown is the plan's own, as prepare settled it.
    command.target = targetText(plan->to);
    command.summary = plan->summary;
    command.run = sendPlanRun(*plan);
    return command;
}

std::optional<LineCommand> ItemCommands::staticPicture(const RundownItem& item, Prompter& prompter)
{
    StaticDisplay at;
    at.x = item.inputs.x;
    at.y = item.inputs.y;
    at.background = item.inputs.background;
    at.brightness = item.inputs.brightness;
    const AddressTarget to = addressTargetOf(item.target);
    // The ItemPrompter answers the picture dialog here with item.inputs.picturePath.
    const std::optional<StaticDots> prepared =
        PrepareStaticPicture(prompter, m_canvas, at, item.inputs.threshold, QString(),
                             [to] { return std::optional<AddressTarget>(to); });
    if (!prepared)
        return std::nullopt;
    LineCommand command = m_guard.command(itemCommandWords(item));
    command.target = targetText(prepared->to);
    command.summary = prepared->summary;
    // The prepared dots are captured by copy into the run.
    command.run = [dots = *prepared](LineSession& session) { return runStaticDownload(session, dots); };
    return command;
}

// Always returns a command; only sending can fail, and then the outcome is Refused.
std::optional<LineCommand> ItemCommands::captionSwitch(const RundownItem& item)
{
    const AddressTarget to = addressTargetOf(item.target);
    LineCommand command = m_guard.command(itemCommandWords(item));
    command.target = targetText(to);
    command.summary = item.inputs.switchOn ? QStringLiteral("字幕开") : QStringLiteral("字幕关");
    command.run = [to, on = item.inputs.switchOn](LineSession& session) {
        return session.result(SendCaptionSwitch(session.link(), to, on) ? Outcome::Unconfirmed : Outcome::Refused);
    };
    return command;
}
