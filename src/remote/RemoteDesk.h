#pragma once

#include "engine/LineCommand.h"
#include "imaging/WorkCanvas.h"
#include "remote/GuestBook.h"
#include "remote/RemoteRequests.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

class Clock;
class HistoryLog;
class Lines;
class ProgramDirs;

// What the network asks of the desk, as commands on the chosen line: the same checks, the same
// bytes and the same queue as the window's own commands, recorded with the source "network". The
// guests' messages wait here for the operator, in the window or through the API.
class RemoteDesk : public QObject
{
    Q_OBJECT
public:
    // Runs once the command has ended and its history row is written (0 when none could be).
    using Done = std::function<void(const CommandReport& report, qint64 historyId)>;

    RemoteDesk(Lines& lines, std::function<LinePlace()> place, HistoryLog* history, const ProgramDirs& dirs,
               Clock& clock, QObject* parent = nullptr);

    // Checked and queued; the refusal (nothing sent, nothing queued) otherwise.
    std::optional<ApiError> sendCaption(const CaptionRequest& request, Done done = {});
    std::optional<ApiError> sendSwitch(const SwitchRequest& request, Done done = {});

    // Sends a waiting guest message (with the operator's wording when `text` is given) by the
    // guest rules; it leaves the list once queued. 404 when no such message waits.
    std::optional<ApiError> approveGuest(quint64 id, const std::optional<QString>& text = std::nullopt, Done done = {});
    std::optional<ApiError> rejectGuest(quint64 id);
    GuestBook& guests() { return m_guests; }

    LinePlace place() const { return m_place(); }
    HistoryLog* history() const { return m_history; }
    bool busy() const;
    int queued() const;

    // "COM1"; "关闭" when no port is chosen.
    static QString portName(int portNumber);

signals:
    // One line for each command the network queued, as it ended, for a log.
    void commandEnded(const CommandReport& report, qint64 historyId);

private:
    quint64 submit(LineCommand command, Done done);
    void recorded(const CommandReport& report, qint64 historyId);

    Lines& m_lines;
    std::function<LinePlace()> m_place;
    HistoryLog* m_history;
    const ProgramDirs& m_dirs;
    WorkCanvas m_canvas; // the send checks want one; a scrolling caption never draws on it
    GuestBook m_guests;
    QSet<quint64> m_ours;             // commands queued here, not yet ended
    QHash<quint64, qint64> m_rowIds;  // their history rows as they are written
};
