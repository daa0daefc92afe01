#include "ui/windows/SecondaryWindow.h"

#include "ui/windows/Form2.h"

#include <QLineEdit>

SecondaryWindow::SecondaryWindow(QWidget* owner) : QObject(owner), m_owner(owner) {}

SecondaryWindow::~SecondaryWindow()
{
    delete m_form;
    delete m_progress;
}

Form2& SecondaryWindow::load()
{
    if (!m_form) {
        m_form = new Form2(m_owner);
        connect(m_form, &Form2::writeAddressClicked, this, &SecondaryWindow::writeAddressClicked);
        // A closed window is deleted only when the event loop next turns: the next use gets a new one.
        connect(m_form, &Form2::unloaded, this, [this, closed = m_form.data()] {
            if (m_form == closed)
                m_form = nullptr;
        });
    }
    return *m_form;
}

void SecondaryWindow::unload()
{
    // The closed window deletes itself later; a use before that must not pick it up again.
    if (m_form)
        m_form->close();
    m_form = nullptr;
}

void SecondaryWindow::showCommandProgress(quint64 id, const CommandProgress& progress)
{
    if (!progress.shown) {
        if (id == m_progressId)
            hideCommandProgress();
        return;
    }
    Form2& form = loadProgress();
    if (id != m_progressId || progress.text != m_progressText || !form.isVisible()) {
        m_progressId = id;
        m_progressText = progress.text;
        form.setProgressRole(progress.text, progress.cancellable);
    }
    form.setProgressDetail(progress.detail);
    form.setProgressSubject(progress.subject);
    form.setProgressValue(progress.done, progress.total);
    if (!form.isVisible())
        form.showCentred();
}

Form2& SecondaryWindow::loadProgress()
{
    if (!m_progress) {
        m_progress = new Form2(m_owner);
        m_progress->setObjectName(QStringLiteral("Progress"));
        // Closing the please-wait window with its title bar button asks the command to stop.
        m_progress->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(m_progress, &Form2::cancelClicked, this, [this] {
            if (m_progressId)
                emit cancelRequested(m_progressId);
        });
    }
    return *m_progress;
}

void SecondaryWindow::showNotice(const QString& text, const QString& subject)
{
    if (m_progressId)
        return; // a running command's window is not taken over
    Form2& form = loadProgress();
    m_progressText.clear();
    form.setProgressRole(text, false);
    form.setProgressSubject(subject);
    form.showCentred();
}

void SecondaryWindow::hideNotice()
{
    if (!m_progressId && m_progress)
        m_progress->hide();
}

void SecondaryWindow::hideCommandProgress()
{
    m_progressId = 0;
    m_progressText.clear();
    if (m_progress)
        m_progress->hide();
}

void SecondaryWindow::showText(const QString& caption, const QString& text, QSize textTwips, QSize windowTwips)
{
    Form2& form = load();
    form.setTextRole(caption, text, textTwips, windowTwips);
    form.showCentred();
    form.raise();
    form.activateWindow(); // Esc and the arrow keys reach it at once
}

void SecondaryWindow::showAddressDialog()
{
    unload();
    Form2& form = load();
    form.setAddressRole();
    form.showCentred();
    form.activateWindow();
    form.addressField()->setFocus();
}
