#pragma once

#include "ui/windows/Form2.h"

#include "engine/CommandProgress.h"

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// Keeps the secondary windows Form2. The splash, report, help and address roles share one window,
// loaded on first use and unloaded when it closes, so each role starts from the window's initial
// state. A running command's please-wait window is a window of its own: help, a report or the
// address dialog opened during a download never touch it.
class SecondaryWindow : public QObject
{
    Q_OBJECT
public:
    explicit SecondaryWindow(QWidget* owner);
    ~SecondaryWindow() override;

    // The loaded report/help/address window, or nullptr.
    Form2* form() const { return m_form; }
    // The running command's please-wait window, or nullptr.
    Form2* progressForm() const { return m_progress; }
    // Loads the window when it is not loaded.
    Form2& load();
    void unload();

    // What the running command `id` shows; a value that is not shown hides the window.
    void showCommandProgress(quint64 id, const CommandProgress& progress);
    void hideCommandProgress();

    // The report and help viewer: one window, reused while it is open.
    void showText(const QString& caption, const QString& text, QSize textTwips, QSize windowTwips);
    // The address-writing dialog, always from a freshly loaded window.
    void showAddressDialog();

signals:
    // "写入地址" was clicked in the address dialog, with what the field holds.
    void writeAddressClicked(const QString& text);
    // Cancel (or Esc) in the please-wait window of command `id`.
    void cancelRequested(quint64 id);

private:
    QWidget* m_owner;
    QPointer<Form2> m_form;
    QPointer<Form2> m_progress;
    quint64 m_progressId = 0;
    QString m_progressText;
};
