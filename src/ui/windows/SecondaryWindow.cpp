#include "ui/windows/SecondaryWindow.h"

#include "ui/windows/Form2.h"

#include "link/SerialLink.h"

#include <QCoreApplication>
#include <QLineEdit>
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
        // A closed window is deleted only when the event loop next turns, which may be in the
        // middle of the next role (a transfer lets events run): the next use gets a new window.
        connect(m_form, &Form2::unloaded, this, [this, closed = m_form.data()] {
            if (m_form == closed)
                m_form = nullptr;
        });
    }
    return *m_form;
}

void SecondaryWindow::unload()
{
    // The closed window deletes itself later; a use before that must not pick it up again and lose
    // it under its feet.
    if (m_form)
        m_form->close();
    m_form = nullptr;
}

void SecondaryWindow::showProgress(const QString& text, const SerialLink* link, bool cancellable)
{
    Form2& form = load();
    m_cancelRequested = false;
    m_detailFormat = nullptr;
    form.setProgressRole(text, cancellable);
    if (!form.isVisible())
        form.showCentred();
    m_progressLink = link;
    // The first refresh comes with the timer, once the caller has begun the write it announced.
    if (link)
        m_progressTimer.start();
    QCoreApplication::processEvents();
}

void SecondaryWindow::setProgressDetail(const QString& detail)
{
    if (m_form)
        m_form->setProgressDetail(detail);
}

void SecondaryWindow::setProgressSubject(const QString& subject)
{
    if (m_form)
        m_form->setProgressSubject(subject);
}

void SecondaryWindow::setProgressDetailFormat(std::function<QString(const TransferEstimate&)> format)
{
    m_detailFormat = std::move(format);
    followTransfer();
}

void SecondaryWindow::hideProgress()
{
    m_progressTimer.stop();
    m_progressLink = nullptr;
    m_detailFormat = nullptr;
    if (m_form)
        m_form->hide();
}

void SecondaryWindow::followTransfer()
{
    if (!m_progressLink || !m_form)
        return;
    const TransferEstimate t = m_progressLink->transfer();
    m_form->setProgressDetail(m_detailFormat ? m_detailFormat(t) : transferText(t.onLine, t.total, t.msLeft));
    m_form->setProgressValue(t.onLine, t.total);
}

QString SecondaryWindow::transferText(qint64 onLine, qint64 total, int msLeft)
{
    const QLocale locale(QLocale::English);
    // The whole block is on its way; what is left is the device's own time to store it.
    if (total > 0 && onLine >= total)
        return QStringLiteral("已发送 %1 字节，等待设备应答").arg(locale.toString(total));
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
    form.showCentred();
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
