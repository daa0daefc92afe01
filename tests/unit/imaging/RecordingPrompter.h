#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QStringList>

// Stands in for the operator: records every message box and answers the file dialog with the
// queued paths ("" = cancel).
class RecordingPrompter : public Prompter
{
public:
    MsgAnswer message(const MessageRequest& request) override
    {
        messages << request;
        return request.defaultAnswer;
    }
    QString openFile(const FileRequest& request) override
    {
        dialogs << request;
        return picks.isEmpty() ? QString() : picks.takeFirst();
    }

    QStringList texts() const
    {
        QStringList result;
        for (const MessageRequest& m : messages)
            result << m.text;
        return result;
    }

    QStringList picks;
    QList<MessageRequest> messages;
    QList<FileRequest> dialogs;
};
