#pragma once

#include "common/Prompter.h"

#include <QPointer>

#include <atomic>

class QObject;

// The operator's boxes for a command on the line thread: each question is handed to the window's
// prompter on the window's thread, in order with the command's other messages, and the line thread
// waits for the answer. Called on the window's thread it asks directly.
class LinePrompter final : public Prompter
{
public:
    // `window` is an object living on the window's thread; the questions run in its context, so
    // none runs once it is gone. `stopping` ends a wait when the line shuts down.
    LinePrompter(Prompter& prompter, QObject* window, const std::atomic<bool>& stopping);

    MsgAnswer message(const MessageRequest& request) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const SaveRequest& request) override;

private:
    template <typename T, typename F> T ask(T fallback, F question);

    Prompter& m_prompter;
    QPointer<QObject> m_window;
    const std::atomic<bool>& m_stopping;
};
