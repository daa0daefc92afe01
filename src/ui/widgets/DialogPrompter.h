#pragma once

#include "common/Prompter.h"

class QWidget;

// The Prompter of the program on screen: modal message boxes and file dialogs.
class DialogPrompter final : public Prompter
{
public:
    MsgAnswer message(const MessageRequest& request) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const SaveRequest& request) override;
};
