#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QStringList>

// Records every message and answers from a queue (the box's default button when it runs dry).
class RecordingPrompter final : public Prompter
{
public:
    QList<MessageRequest> messages;
    QList<MsgAnswer> answers;
    QStringList files; // results of the next file dialogs; "" cancels

    MsgAnswer message(const MessageRequest& request) override
    {
        messages.append(request);
        return answers.isEmpty() ? request.defaultAnswer : answers.takeFirst();
    }
    QString openFile(const FileRequest&) override { return files.isEmpty() ? QString() : files.takeFirst(); }

    QStringList texts() const
    {
        QStringList out;
        for (const MessageRequest& m : messages)
            out.append(m.text);
        return out;
    }
};
