/*
 * Hands the operator's boxes from a line thread to the window's thread and blocks until the answer
 * arrives, checking the shutdown flag every 50 ms. Each question passes its own fallback, which is
 * returned when the line stops first.
 */
#include "engine/LinePrompter.h"

#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <future>
#include <memory>

LinePrompter::LinePrompter(Prompter& prompter, QObject* window, const std::atomic<bool>& stopping)
    : m_prompter(prompter), m_window(window), m_stopping(stopping)
{
}

template <typename T, typename F> T LinePrompter::ask(T fallback, F question)
{
    // With the window object gone, or when already on its thread, the question runs here, since
    // posting to this same thread and then waiting would never end.
    if (!m_window || QThread::currentThread() == m_window->thread())
        return question();
    // Shared so that the queued call can still set its value after ask has returned the fallback.
    auto answer = std::make_shared<std::promise<T>>();
    std::future<T> future = answer->get_future();
    QMetaObject::invokeMethod(
        m_window.data(), [answer, question] { answer->set_value(question()); }, Qt::QueuedConnection);
    // The box may stay open as long as the operator likes; only a shutdown ends the wait early.
    while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (m_stopping.load())
            return fallback;
    }
    return future.get();
}

MsgAnswer LinePrompter::message(const MessageRequest& request)
{
    return ask(request.defaultAnswer, [this, request] { return m_prompter.message(request); });
}

QString LinePrompter::openFile(const FileRequest& request)
{
    return ask(QString(), [this, request] { return m_prompter.openFile(request); });
}

QString LinePrompter::saveFile(const SaveRequest& request)
{
    return ask(QString(), [this, request] { return m_prompter.saveFile(request); });
}
