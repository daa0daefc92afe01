#include "ui/windows/SecondaryWindow.h"

#include "ui/windows/Form2.h"

#include "link/SerialLink.h"

#include <QCoreApplication>
#include <QLocale>

SecondaryWindow::SecondaryWindow(QWidget* owner) : QObject(owner), m_owner(owner)
{
    m_progressTimer.setInterval(200);
    connect(&m_progressTimer, &QTimer::timeout, this, &SecondaryWindow::followTransfer);
}

SecondaryWindow::~SecondaryWindow()
{
    delete m_form;
}

Form2& SecondaryWindow::load()
{
    if (!m_form) {
        m_form = new Form2(m_owner);
        connect(m_form, &Form2::writeAddressClicked, this, &SecondaryWindow::writeAddressClicked);
        connect(m_form, &Form2::cancelClicked, this, [this] { m_cancelRequested = true; });
        // The closed window deletes itself later; until then it must not be taken for a loaded one.
        connect(m_form, &Form2::unloaded, this, [this] { m_form = nullptr; });
    }
    return *m_form;
}

void SecondaryWindow::unload()
{
    if (m_form)
        m_form->close();
}

void SecondaryWindow::showProgress(const QString& text, const SerialLink* link, bool cancellable)
{
    Form2& form = load();
    m_cancelRequested = false;
    form.setProgressRole(text, cancellable);
    if (!form.isVisible())
        form.showCentred();
    m_progressLink = link;
    if (link)
        m_progressTimer.start();
    QCoreApplication::processEvents();
}

void SecondaryWindow::setProgressDetail(const QString& detail)
{
    if (m_form)
        m_form->setProgressDetail(detail);
}

void SecondaryWindow::hideProgress()
{
    m_progressTimer.stop();
    m_progressLink = nullptr;
    if (m_form)
        m_form->hide();
}

void SecondaryWindow::followTransfer()
{
    if (!m_progressLink || !m_form)
        return;
    const TransferEstimate t = m_progressLink->transfer();
    m_form->setProgressDetail(transferText(t.onLine, t.total, t.msLeft));
}

QString SecondaryWindow::transferText(qint64 onLine, qint64 total, int msLeft)
{
    const QLocale locale(QLocale::English);
    return QStringLiteral("已发送 %1 / %2 字节，约剩 %3 秒")
        .arg(locale.toString(onLine), locale.toString(total))
        .arg((msLeft + 999) / 1000);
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
    unload();
    Form2& form = load();
    form.setAddressRole();
    form.show();
}
