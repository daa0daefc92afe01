#pragma once

#include <QObject>

struct PanelContext;
class QPushButton;
class QWidget;

// "下载字库" (Command18): replaces the character font library of every device on the line, block
// by block, with a progress window that counts the blocks and can stop between them.
class FontLibraryDownload : public QObject
{
    Q_OBJECT
public:
    FontLibraryDownload(QWidget* form, PanelContext& context);

    QPushButton* button() const { return m_button; }
    void download();

private:
    PanelContext& m_context;
    QPushButton* m_button;
};
