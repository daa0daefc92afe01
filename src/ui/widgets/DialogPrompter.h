#pragma once

#include "common/Prompter.h"

#include <QPointer>
#include <QWidget>

// The Prompter of the program on screen: modal message boxes and file dialogs, centred over the
// main window. A box the program gives no title shows the main window's caption, as the desktop
// would otherwise put the program's file name there; only what is shown changes, never the request.
class DialogPrompter final : public Prompter
{
public:
    void setMainWindow(QWidget* window) { m_mainWindow = window; }

    MsgAnswer message(const MessageRequest& request) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const SaveRequest& request) override;

    // The title a box shows for the program's title (empty or not) under that caption.
    static QString shownTitle(const QString& title, const QString& mainCaption);

private:
    QWidget* owner() const;

    QPointer<QWidget> m_mainWindow;
};
