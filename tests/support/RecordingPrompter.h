#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QStringList>

#include <functional>

// Stands in for the operator: records every message box and file dialog, answers boxes from a
// queue (the box's default button when it runs dry) and dialogs, open or save, with the queued
// paths ("" cancels).
class RecordingPrompter final : public Prompter
{
public:
    QList<MessageRequest> messages;
    QList<MsgAnswer> answers;
    QList<FileRequest> dialogs;
    QList<SaveRequest> saveDialogs;
    QStringList picks;
    // What the test looks at while a file dialog would be open.
    std::function<void(const FileRequest&)> onFile;

    MsgAnswer message(const MessageRequest& request) override
    {
        messages.append(request);
        return answers.isEmpty() ? request.defaultAnswer : answers.takeFirst();
    }
    QString openFile(const FileRequest& request) override
    {
        dialogs.append(request);
        if (onFile)
            onFile(request);
        return picks.isEmpty() ? QString() : picks.takeFirst();
    }
    QString saveFile(const SaveRequest& request) override
    {
        saveDialogs.append(request);
        return picks.isEmpty() ? QString() : picks.takeFirst();
    }

    QStringList texts() const
    {
        QStringList out;
        for (const MessageRequest& m : messages)
            out.append(m.text);
        return out;
    }
};
