/*
 * Serves a download's progress calls through SecondaryWindow's please-wait window; followBlock
 * also passes the serial link, and the text is given each time.
 */
#include "ui/windows/ProgressWindow.h"

#include "ui/windows/Form2.h"
#include "ui/windows/SecondaryWindow.h"

ProgressWindow::ProgressWindow(SecondaryWindow& windows, const SerialLink& link, QString text)
    : m_windows(windows), m_link(link), m_text(std::move(text))
{
}

void ProgressWindow::show()
{
    m_windows.showProgress(m_text);
}

void ProgressWindow::followBlock()
{
    m_windows.showProgress(m_text, &m_link);
}

void ProgressWindow::hide()
{
    m_windows.hideProgress();
}
