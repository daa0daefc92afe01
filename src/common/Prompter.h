#pragma once

#include <QString>

// Every message box and file dialog of the program goes through a Prompter, so that the
// windows run headless in tests and script mode without ever blocking on a modal dialog.

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageRequest
{
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer defaultAnswer = MsgAnswer::Ok;
};

struct FileRequest
{
    QString filter;   // one filter entry, e.g. "Pictures (*.bmp;*.jpg)"
    QString startDir;
    QString caption = {}; // the dialog's title on screen: what the chosen file is for
};

struct SaveRequest
{
    QString filter;   // one filter entry, e.g. "CSV 文件 (*.csv)"
    QString startDir;
    QString fileName; // the name the dialog suggests
};

class Prompter
{
public:
    virtual ~Prompter() = default;

    virtual MsgAnswer message(const MessageRequest& request) = 0;
    // The chosen path, or an empty string when the operator cancelled.
    virtual QString openFile(const FileRequest& request) = 0;
    // The path to write to, or an empty string when the operator cancelled.
    virtual QString saveFile(const SaveRequest& request) = 0;

    // Shorthands for the common boxes.
    void critical(const QString& text, const QString& title = QString())
    {
        message({text, title, MsgIcon::Critical, MsgButtons::Ok, MsgAnswer::Ok});
    }
    void inform(const QString& text, MsgIcon icon = MsgIcon::None, const QString& title = QString())
    {
        message({text, title, icon, MsgButtons::Ok, MsgAnswer::Ok});
    }
    bool confirm(const QString& text, const QString& title = QString(), MsgIcon icon = MsgIcon::Question,
                 MsgAnswer defaultAnswer = MsgAnswer::No)
    {
        return message({text, title, icon, MsgButtons::YesNo, defaultAnswer}) == MsgAnswer::Yes;
    }
};
