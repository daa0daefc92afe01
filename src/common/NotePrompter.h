#pragma once

#include "common/Prompter.h"

// A prompter for work that must never ask the operator, such as drawing a preview while they type:
// it keeps the text of the first message it was given and answers every box with its default
// button; a file dialog is cancelled.
class NotePrompter : public Prompter
{
public:
    MsgAnswer message(const MessageRequest& request) override
    {
        if (m_note.isEmpty())
            m_note = request.text;
        return request.defaultAnswer;
    }
    QString openFile(const FileRequest&) override { return QString(); }
    QString saveFile(const SaveRequest&) override { return QString(); }

    QString note() const { return m_note; }

private:
    QString m_note;
};
