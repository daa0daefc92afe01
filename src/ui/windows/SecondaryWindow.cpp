#include "ui/windows/SecondaryWindow.h"

#include "ui/windows/Form2.h"

#include <QCoreApplication>

SecondaryWindow::SecondaryWindow(QWidget* owner) : QObject(owner), m_owner(owner) {}

SecondaryWindow::~SecondaryWindow()
{
    delete m_form;
}

Form2& SecondaryWindow::load()
{
    if (!m_form) {
        m_form = new Form2(m_owner);
        connect(m_form, &Form2::writeAddressClicked, this, &SecondaryWindow::writeAddressClicked);
    }
    return *m_form;
}

void SecondaryWindow::unload()
{
    if (m_form)
        m_form->close();
}

void SecondaryWindow::showProgress(const QString& text)
{
    Form2& form = load();
    form.setProgressRole(text);
    if (!form.isVisible())
        form.showCentred();
    QCoreApplication::processEvents();
}

void SecondaryWindow::hideProgress()
{
    if (m_form)
        m_form->hide();
}

void SecondaryWindow::showText(const QString& caption, const QString& text, QSize textTwips, QSize windowTwips)
{
    Form2& form = load();
    // Minimised and restored once, so the viewer comes to the front over the main window.
    form.showMinimized();
    QCoreApplication::processEvents();
    form.showNormal();
    QCoreApplication::processEvents();
    form.setTextRole(caption, text, textTwips, windowTwips);
    form.show();
}

void SecondaryWindow::showAddressDialog()
{
    Form2& form = load();
    form.setAddressRole();
    form.show();
}
