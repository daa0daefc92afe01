#pragma once

#include "common/Clock.h"
#include "engine/CommandProgress.h"
#include "engine/Outcome.h"

#include <QString>

#include <atomic>
#include <functional>

class LineQueue;
class Prompter;
class SerialLink;
struct TransferEstimate;

// The line thread's clock for a command: the protocol's pauses end early when the command is
// cancelled.
class LineClock final : public Clock
{
public:
    LineClock(Clock& base, const std::atomic<bool>& cancel) : m_base(base), m_cancel(cancel) {}
    qint64 nowMs() const override { return m_base.nowMs(); }
    void pause(int ms) override;

private:
    Clock& m_base;
    const std::atomic<bool>& m_cancel;
};

// What a running command has on the line thread: the port, the operator's boxes, the clock, its
// progress window and a way to hand results to the window as they come.
class LineSession
{
public:
    LineSession(LineQueue& queue, quint64 id, SerialLink& link, Prompter& prompter, Clock& clock,
                const std::atomic<bool>& cancel);

    quint64 id() const { return m_id; }
    SerialLink& link() { return m_link; }
    Prompter& prompter() { return m_prompter; }
    Clock& clock() { return m_clock; }
    bool cancelled() const { return m_cancel.load(); }

    void showProgress(const QString& text, bool cancellable = true);
    void setDetail(const QString& detail);
    void setCount(qint64 done, qint64 total);
    // From now on the detail follows the link's last write: bytes on the line of the total and the
    // time left; or the format's words, when one is given, with the count left to the command.
    void followTransfer(std::function<QString(const TransferEstimate&)> format = {});
    void hideProgress();
    // Runs on the window's thread, in order with the command's boxes and progress.
    void post(std::function<void()> onWindow);
    // A cancel no longer breaks off a write or a wait; the command looks at cancelled() between its
    // steps. For a transfer of blocks, where a block half-acknowledged would leave the operator
    // unsure what the devices hold.
    void cancelBetweenStepsOnly() { m_linkCancels = false; }

    // Passed by the link every few tens of milliseconds: refreshes a followed transfer; false once
    // the command is cancelled.
    bool checkpoint();

    // `ok` unless the link failed or was cancelled during the command.
    CommandResult result(Outcome ok, QString detail = {}) const;

private:
    void publish();

    LineQueue& m_queue;
    quint64 m_id;
    SerialLink& m_link;
    Prompter& m_prompter;
    Clock& m_clock;
    const std::atomic<bool>& m_cancel;
    CommandProgress m_progress;
    std::function<QString(const TransferEstimate&)> m_format;
    bool m_following = false;
    bool m_linkCancels = true;
    qint64 m_lastPublishMs = -1;
};
