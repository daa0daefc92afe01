#pragma once

#include "engine/LineCommand.h"
#include "engine/LineQueue.h"
#include "link/Addressing.h"
#include "send/SendAction.h"
#include "store/RundownItem.h"
#include "store/SendRecord.h"

#include <QString>

#include <optional>

class CommandGuard;
class ProgramDirs;
class Prompter;
class TextHolder;
class WallClock;
class WorkCanvas;

// What the send panel holds as a rundown item; nothing for a mode the rundown cannot keep.
std::optional<RundownItem> itemFromSend(const SendInputs& in, const AddressTarget& to);
// The send panel's inputs for an item of one of its kinds; nothing for the others.
std::optional<SendInputs> sendInputsOf(const RundownItem& item);
// The command in the history's words: "滚动字幕：欢迎光临".
QString itemCommandWords(const RundownItem& item);
// A send panel's plan on the line, with its progress for a long transfer.
std::function<CommandResult(LineSession&)> sendPlanRun(SendPlan plan);
// The history's row for a scheduled run that was missed: never sent, on the line it would have gone to.
SendRecord missedRun(const RundownItem& item, const QDateTime& at, const LinePlace& place);

// How a rundown item becomes a command on the line: the same checks, drawing and bytes as the
// panel it came from. An item taken by the operator is refused with the panel's own box; a run
// nobody watches (the schedule, the network) never opens a box: its refusal is returned instead.
class ItemCommands
{
public:
    // Without a holder (no screen), custom-font text is refused: it cannot be laid out.
    ItemCommands(Prompter& prompter, const ProgramDirs& dirs, WorkCanvas& canvas, TextHolder* holder,
                 CommandGuard& guard);

    struct Built
    {
        std::optional<LineCommand> command;
        QString refusal; // why not, when nothing was built
    };
    Built build(const RundownItem& item, CommandSource source);

    // Builds the command and queues it; a refusal is told to the status line and the history.
    // `shape` may wrap the command before it is queued. The queued command's id, or 0.
    quint64 submit(const RundownItem& item, CommandSource source, LineQueue::Done done = {},
                   const std::function<void(LineCommand&)>& shape = {});

    // A scheduled run due at `at`: queued as the schedule's; when it has waited for a busy line more
    // than a minute by `clock` it ends unsent as late (recorded as missed), never sent late.
    quint64 submitScheduled(const RundownItem& item, const QDateTime& at, const WallClock& clock,
                            LineQueue::Done done = {});

private:
    std::optional<LineCommand> sendPanelCommand(const RundownItem& item, Prompter& prompter);
    std::optional<LineCommand> staticPicture(const RundownItem& item, Prompter& prompter);
    std::optional<LineCommand> captionSwitch(const RundownItem& item);

    Prompter& m_prompter;
    const ProgramDirs& m_dirs;
    WorkCanvas& m_canvas;
    TextHolder* m_holder;
    CommandGuard& m_guard;
};
