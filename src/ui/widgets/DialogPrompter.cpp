/*
 * Shows the program's prompts as Qt message boxes and file dialogs. A message request's icon,
 * button set and default answer are mapped to QMessageBox values, and the pressed button is mapped
 * back to the program's answer. File filters have their semicolons turned into blanks before they
 * reach QFileDialog.
 */
#include "ui/widgets/DialogPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Exclamation maps to Warning; None, or any value outside the enum, gives no icon.
QMessageBox::Icon iconOf(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A value outside the enum falls back to Ok, here and in buttonsOf.
QMessageBox::StandardButton buttonOf(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::Ok: return QMessageBox::Ok;
    case MsgAnswer::Cancel: return QMessageBox::Cancel;
    case MsgAnswer::Yes: return QMessageBox::Yes;
    case MsgAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons buttonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

} // namespace

QString DialogPrompter::shownTitle(const QString& title, const QString& mainCaption)
{
    // An empty title shows the caption; any other title shows unchanged.
    return title.isEmpty() ? mainCaption : title;
}

QWidget* DialogPrompter::owner() const
{
    // Over the main window, so a box never turns up on another screen or behind a viewer window.
    if (m_mainWindow)
        return m_mainWindow->window();
    return QApplication::activeWindow();
}

MsgAnswer DialogPrompter::message(const MessageRequest& request)
{
    QString text = request.text;
    // Joined lines arrive with CR LF, and the box shows one break for each.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QWidget* parent = owner();
    // Without a parent there is no caption to fall back on, so an untitled request gets an empty
    // title.
    QMessageBox box(iconOf(request.icon), shownTitle(request.title, parent ? parent->windowTitle() : QString()), text,
                    buttonsOf(request.buttons), parent);
    box.setDefaultButton(buttonOf(request.defaultAnswer));
    // Any result other than Yes, No or Cancel, Ok included, comes back as Ok.
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: return MsgAnswer::Ok;
    }
}

QString DialogPrompter::openFile(const FileRequest& request)
{
    // Qt's dialogs separate the patterns of a filter by blanks, the devices' tools by semicolons.
    QString filter = request.filter;
    // For example, "*.txt;*.bmp" becomes "*.txt *.bmp".
    filter.replace(QLatin1Char(';'), QLatin1Char(' '));
    return QFileDialog::getOpenFileName(owner(), request.caption, request.startDir, filter);
}

QString DialogPrompter::saveFile(const SaveRequest& request)
{
    QString filter = request.filter;
    filter.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The dialog opens in startDir with fileName already filled in; it is placed over the active
    // window and given no caption.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                        QDir(request.startDir).filePath(request.fileName), filter);
}
