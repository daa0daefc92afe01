#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The small secondary window: start-up splash, and later report viewer, help viewer and
// address-writing dialog. Closing it in any role unloads it.
class Form2 : public QWidget
{
    Q_OBJECT
public:
    explicit Form2(QWidget* owner = nullptr);

    QPlainTextEdit* textArea() const { return m_text; }
    QLabel* welcome() const { return m_welcome; }
    QLabel* loading() const { return m_loading; }

    // Shows the window centred on the screen the first time.
    void showCentred();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* m_text;
    QLabel* m_welcome;
    QLabel* m_loading;
    QLabel* m_addressPrompt;
    QLineEdit* m_address;
    QPushButton* m_write;
};
