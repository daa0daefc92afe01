#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QStringList>
#include <QTextStream>

// The Prompter of script mode: boxes and dialogs never block; each one is answered from the
// script's queued answers (or takes its default button) and printed to the transcript.
class ScriptPrompter final : public Prompter
{
public:
    explicit ScriptPrompter(QTextStream& out) : m_out(out) {}

    void queueAnswer(MsgAnswer answer) { m_answers.append(answer); }
    void queueFile(const QString& path) { m_files.append(path); }

    MsgAnswer message(const MessageRequest& request) override;
    QString openFile(const FileRequest& request) override;
    // Answered from the same queue as the open dialogs (`pick PATH`), printed as a savedialog line.
    QString saveFile(const SaveRequest& request) override;

private:
    QTextStream& m_out;
    QList<MsgAnswer> m_answers;
    QStringList m_files;
};

namespace Transcript {
// A text in double quotes with \r, \n, \t, \\ and \" escaped.
QString quote(const QString& text);
// Undoes the escapes of a script line's TEXT.
QString unescape(const QString& text);
QString answerName(MsgAnswer answer);
} // namespace Transcript
