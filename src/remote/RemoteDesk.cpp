/*
 * Turns network requests into LineCommands on the same Lines queue the window uses, at whatever
 * line m_place reports at call time. sendCaption and sendSwitch each build a label, a target text,
 * a replay JSON and a run function, then hand the command to submit. submit tags the command as
 * network and answers its end on the event loop, after recorded has noted the history row. m_ours
 * and m_rowIds link the two paths: recorded keeps a row id only for ids in m_ours, and the end
 * handler removes both entries. A guest approval is a sendCaption built from the guest rules.
 */
#include "remote/RemoteDesk.h"

#include "common/NotePrompter.h"
#include "desk/HistoryLog.h"
#include "device/Maintenance.h"
#include "engine/LineSession.h"
#include "engine/Lines.h"
#include "link/CaptionEncoding.h"
#include "link/SerialLink.h"
#include "send/SendAction.h"
#include "store/RundownItem.h"

// history may be null. Then no row id is ever noted, and every Done and commandEnded gets 0 from
// m_rowIds.take.
RemoteDesk::RemoteDesk(Lines& lines, std::function<LinePlace()> place, HistoryLog* history, const ProgramDirs& dirs,
                       Clock& clock, QObject* parent)
    : QObject(parent), m_lines(lines), m_place(std::move(place)), m_history(history), m_dirs(dirs), m_guests(clock)
{
    if (history)
        connect(history, &HistoryLog::recorded, this, &RemoteDesk::recorded);
    // An auto-approved message is sent with no Done, so its end is reported only through
    // commandEnded.
    connect(&m_guests, &GuestBook::autoApproved, this, [this](quint64 id) { approveGuest(id); });
}

QString RemoteDesk::portName(int portNumber)
{
    // Any number of 0 or below means no port is chosen.
    return portNumber > 0 ? QStringLiteral("COM%1").arg(portNumber) : QStringLiteral("关闭");
}

bool RemoteDesk::busy() const
{
    // m_place is called on every query, so the answer follows the line chosen now rather than at
    // construction.
    return m_lines.busy(m_place().portNumber);
}

int RemoteDesk::queued() const
{
    return m_lines.queued(m_place().portNumber);
}

std::optional<ApiError> RemoteDesk::sendCaption(const CaptionRequest& request, Done done)
{
    // Checked before anything is built, so the 422 answer can list the exact characters the device
    // cannot show.
    const QStringList unshowable = UnshowableCharacters(request.text);
    if (!unshowable.isEmpty())
        return ApiError{422, QStringLiteral("字幕中有设备无法显示的字符：") + unshowable.join(QString()), unshowable};
    // The send panel's own checks and bytes; its refusal, meant for a box, becomes the answer.
    SendInputs in;
    in.mode = request.font;
    // Button 1 is the panel's append and 0 its refresh send, mirroring request.append.
    in.button = request.append ? 1 : 0;
    in.editorText = request.text;
    // The seconds go in as text, so the panel's own parsing and range check decide them, as they
    // would for typed input.
    in.secondsText = QString::number(request.autoCloseSeconds);
    NotePrompter refusal;
    SendAction action(refusal, m_dirs, m_canvas);
    // The target callback returns the request's target instead of asking anyone. When prepare
    // refuses, the prompter holds the reason as its note.
    const std::optional<SendPlan> plan = action.prepare(in, [&] { return std::optional<AddressTarget>(request.target); });
    if (!plan)
        return ApiError{422, refusal.note(), {}};

    LineCommand command;
    command.what = (request.append ? QStringLiteral("追加") : QStringLiteral("刷新发送"))
                   + (request.font == SendMode::ScrollSmallFont ? QStringLiteral("（滚动—内置小号字库）")
                                                                : QStringLiteral("（滚动—内置大号字库）"));
    // The label is built from the plan's target, as prepare resolved it, not from the raw request.
    command.target = targetText(plan->to);
    command.summary = plan->summary;
    // What "重新发送" in the history sends again: the same caption as a rundown item would hold it.
    RundownItem item;
    item.kind = RundownKind::ScrollText;
    item.inputs.text = request.text;
    // The send mode maps to a caption size: small font to Small, anything else to Large.
    item.inputs.size = request.font == SendMode::ScrollSmallFont ? CaptionSize::Small : CaptionSize::Large;
    item.inputs.append = request.append;
    item.inputs.autoCloseSeconds = request.autoCloseSeconds;
    item.target = rundownTargetOf(request.target);
    // The replay JSON is stored with the command, so a history resend rebuilds this caption as a
    // rundown item.
    command.replay = replayToJson(item);
    // The devices do not answer a scrolling caption.
    command.run = [plan = *plan](LineSession& session) {
        const bool sent = TransmitSendPlan(session.link(), session.clock(), plan);
        return session.result(sent ? Outcome::Unconfirmed : Outcome::Refused);
    };
    // submit returns 0 only when the queue turns the command away. Then nothing is queued and done
    // is never called.
    if (!submit(std::move(command), std::move(done)))
        return ApiError{503, QStringLiteral("命令队列已满（%1 条），请稍后再试").arg(LineQueue::kMaxWaiting), {}};
    return std::nullopt;
}

std::optional<ApiError> RemoteDesk::sendSwitch(const SwitchRequest& request, Done done)
{
    // A switch has no text to check, so any parsed target goes straight to the queue.
    LineCommand command;
    command.what = request.on ? QStringLiteral("恢复字幕") : QStringLiteral("关闭字幕");
    command.target = targetText(request.target);
    RundownItem item;
    item.kind = RundownKind::CaptionSwitch;
    item.inputs.switchOn = request.on;
    item.target = rundownTargetOf(request.target);
    command.replay = replayToJson(item);
    // The devices never confirm a caption switch.
    command.run = [request](LineSession& session) {
        return session.result(SendCaptionSwitch(session.link(), request.target, request.on) ? Outcome::Unconfirmed
                                                                                               : Outcome::Refused);
    };
    if (!submit(std::move(command), std::move(done)))
        return ApiError{503, QStringLiteral("命令队列已满（%1 条），请稍后再试").arg(LineQueue::kMaxWaiting), {}};
    return std::nullopt;
}

std::optional<ApiError> RemoteDesk::approveGuest(quint64 id, const std::optional<QString>& text, Done done)
{
    const std::optional<GuestMessage> message = m_guests.find(id);
    if (!message)
        return ApiError{404, QStringLiteral("没有这条待审核的留言"), {}};
    const GuestRules& rules = m_guests.rules();
    CaptionRequest request;
    // The operator's text, when given, replaces the guest's wording. Font, seconds and target
    // always come from the rules current at approval.
    request.text = text ? *text : message->text;
    request.font = rules.font;
    request.autoCloseSeconds = rules.autoCloseSeconds;
    request.target = rules.target;
    // A refused text stays in the list, for the operator to edit.
    if (std::optional<ApiError> refused = sendCaption(request, std::move(done)))
        return refused;
    // The message is removed only once its caption is queued.
    m_guests.remove(id);
    return std::nullopt;
}

std::optional<ApiError> RemoteDesk::rejectGuest(quint64 id)
{
    // remove reports whether the id was waiting, so an unknown or already handled id gives 404.
    if (!m_guests.remove(id))
        return ApiError{404, QStringLiteral("没有这条待审核的留言"), {}};
    return std::nullopt;
}

quint64 RemoteDesk::submit(LineCommand command, Done done)
{
    // Source and place are stamped here for every network command, with the place read at submit
    // time.
    command.source = CommandSource::Network;
    command.place = m_place();
    // A full queue tells its refusal at once as well as by returning 0; the caller answers that.
    const auto refused = std::make_shared<bool>(false);
    const quint64 id = m_lines.submit(std::move(command), [this, refused, done = std::move(done)](const CommandReport& report) {
        // The line tells its end before the history has the row: answer once the row is written.
        QMetaObject::invokeMethod(
            this,
            [this, refused, done, report] {
                if (*refused)
                    return;
                // m_rowIds.take gives 0 when recorded never came for this id, which is the 0 that
                // Done documents.
                m_ours.remove(report.id);
                const qint64 row = m_rowIds.take(report.id);
                emit commandEnded(report, row);
                if (done)
                    done(report, row);
            },
            Qt::QueuedConnection);
    });
    // Only accepted ids enter m_ours, so recorded ignores a refused command.
    if (id)
        m_ours.insert(id);
    else
        *refused = true;
    return id;
}

void RemoteDesk::recorded(const CommandReport& report, qint64 historyId)
{
    // Rows of the window's own commands are ignored, so m_rowIds holds only pending network
    // commands.
    if (m_ours.contains(report.id))
        m_rowIds.insert(report.id, historyId);
}
