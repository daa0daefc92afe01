#pragma once

#include <QSize>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The small secondary window: start-up splash, please-wait window, report viewer, help viewer and
// address-writing dialog. Closing it in any role unloads it; every later use starts afresh.
class Form2 : public QWidget
{
    Q_OBJECT
public:
    explicit Form2(QWidget* owner = nullptr);

    QPlainTextEdit* textArea() const { return m_text; }
    QLabel* welcome() const { return m_welcome; }
    QLabel* loading() const { return m_loading; }
    QLineEdit* addressField() const { return m_address; }

    // Shows the window centred over the main window (on its screen when the main window is not
    // shown), inside the screen's free area.
    void showCentred();

    // The please-wait role: the large label reading `text`, a line of detail under it (how far the
    // transfer is), and a cancel button when the transfer can stop cleanly.
    void setProgressRole(const QString& text, bool cancellable);
    void setProgressDetail(const QString& detail);
    // Lines under the cancel button on what is being transferred; the window grows to hold them.
    void setProgressSubject(const QString& subject);
    // The bar under the label: done of total bytes; a total of 0 hides it.
    void setProgressValue(qint64 done, qint64 total);
    // The report and help roles: the caption, the text area and the window at their sizes (twips).
    void setTextRole(const QString& caption, const QString& text, QSize textTwips, QSize windowTwips);
    // The address-writing role: the prompt, the field and the write button.
    void setAddressRole();
    // Closes the viewer or the address dialog (Esc); the splash and the please-wait window stay.
    bool closeIfDialog();

signals:
    // "写入地址" with the field's text.
    void writeAddressClicked(const QString& text);
    void cancelClicked();
    // The window was closed and is on its way out (deleted at the next turn of the event loop).
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc stops a transfer, closes the viewer and the address dialog; Enter in the address dialog writes.
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Role { Splash, Progress, Text, Address };

    QPlainTextEdit* m_text;
    QLabel* m_welcome;
    QLabel* m_loading;
    QLabel* m_addressPrompt;
    QLineEdit* m_address;
    QPushButton* m_write;
    QLabel* m_progressDetail;
    QProgressBar* m_progressBar;
    QPushButton* m_progressCancel;
    QLabel* m_progressSubject;
    Role m_role = Role::Splash;
};
