/*
 * Gives a running command its line-thread tools. LineClock cuts pauses into slices so that a
 * cancel ends them early. LineSession keeps the progress window's state and posts a copy to the
 * window after each change. It refreshes a followed transfer from the link's checkpoint calls.
 * result folds the link's cancel and failure state into a command's outcome.
 */
#include "engine/LineSession.h"

#include "engine/LineQueue.h"
#include "link/CommErrorTable.h"
#include "link/SerialLink.h"

#include <algorithm>

namespace {
// Long pauses are cut in slices so that a cancel ends them.
constexpr int kPauseSliceMs = 50;
// How often a followed transfer refreshes the window.
constexpr int kPublishEveryMs = 200;
} // namespace

void LineClock::pause(int ms)
{
    // A 120 ms pause becomes slices of 50, 50 and 20 ms; the flag is read before each one, so a
    // cancel ends the pause within 50 ms.
    while (ms > 0 && !m_cancel.load()) {
        const int slice = std::min(ms, kPauseSliceMs);
        m_base.pause(slice);
        ms -= slice;
    }
}

LineSession::LineSession(LineQueue& queue, quint64 id, SerialLink& link, Prompter& prompter, Clock& clock,
                         const std::atomic<bool>& cancel)
    : m_queue(queue), m_id(id), m_link(link), m_prompter(prompter), m_clock(clock), m_cancel(cancel)
{
}

void LineSession::showProgress(const QString& text, bool cancellable)
{
    // Every field starts afresh, the count included, and any followed transfer or format is
    // dropped.
    m_progress = CommandProgress{};
    m_progress.shown = true;
    m_progress.text = text;
    m_progress.cancellable = cancellable;
    m_following = false;
    m_format = nullptr;
    publish();
}

void LineSession::setDetail(const QString& detail)
{
    m_progress.detail = detail;
    publish();
}

void LineSession::setCount(qint64 done, qint64 total)
{
    m_progress.done = done;
    m_progress.total = total;
    publish();
}

void LineSession::followTransfer(std::function<QString(const TransferEstimate&)> format)
{
    // The first refresh comes with the write that follows, not with the one before it.
    m_following = true;
    m_format = std::move(format);
    m_lastPublishMs = -1;
}

void LineSession::hideProgress()
{
    // Nothing is posted when no progress was shown, so a command without a progress window sends
    // the window no updates.
    if (!m_progress.shown)
        return;
    m_following = false;
    m_progress = CommandProgress{};
    publish();
}

void LineSession::post(std::function<void()> onWindow)
{
    m_queue.toWindow(std::move(onWindow));
}

bool LineSession::checkpoint()
{
    // False tells the link to break off. After cancelBetweenStepsOnly this never returns false,
    // and the command has to look at cancelled() itself.
    if (m_linkCancels && m_cancel.load())
        return false;
    if (m_following && m_progress.shown) {
        const qint64 now = m_clock.nowMs();
        // At most one refresh every 200 ms on the session's clock; the first checkpoint after
        // followTransfer refreshes at once, because m_lastPublishMs is -1.
        if (m_lastPublishMs < 0 || now - m_lastPublishMs >= kPublishEveryMs) {
            m_lastPublishMs = now;
            const TransferEstimate t = m_link.transfer();
            if (m_format) {
                // A transfer of many writes words its own detail and counts in its own units.
                m_progress.detail = m_format(t);
            } else {
                m_progress.detail = transferText(t.onLine, t.total, t.msLeft);
                m_progress.done = t.onLine;
                m_progress.total = t.total;
            }
            publish();
        }
    }
    return true;
}

void LineSession::publish()
{
    // Copied into the queued call, so later changes on the line thread never alter an update
    // already posted.
    const CommandProgress progress = m_progress;
    const quint64 id = m_id;
    LineQueue* queue = &m_queue;
    m_queue.toWindow([queue, id, progress] { emit queue->progressChanged(id, progress); });
}

CommandResult LineSession::result(Outcome ok, QString detail) const
{
    // A cancel wins over a failure. A failure code counts even when failed() is false, and
    // PortMissing and ConnectionDropped map to outcomes of their own.
    if (m_link.cancelled())
        return CommandResult::of(Outcome::Cancelled, std::move(detail));
    if (m_link.failed() || m_link.failureCode() != 0) {
        const int code = m_link.failureCode();
        if (code == CommError::PortMissing)
            return {Outcome::PortMissing, code, std::move(detail)};
        if (code == CommError::ConnectionDropped)
            return {Outcome::LineDropped, code, std::move(detail)};
        return {Outcome::CommError, code, std::move(detail)};
    }
    return CommandResult::of(ok, std::move(detail));
}
