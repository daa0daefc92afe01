#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class Form2;
class QWidget;

// Keeps the secondary window Form2: loaded on first use, unloaded when it closes, so each role
// starts from the window's initial state.
class SecondaryWindow : public QObject
{
    Q_OBJECT
public:
    explicit SecondaryWindow(QWidget* owner);
    ~SecondaryWindow() override;

    // The loaded window, or nullptr.
    Form2* form() const { return m_form; }
    // Loads the window when it is not loaded.
    Form2& load();
    void unload();

    // The please-wait window (shown without waiting, the window repainted at once).
    void showProgress(const QString& text);
    void hideProgress();
    // The report and help viewer: one window, reused while it is open.
    void showText(const QString& caption, const QString& text, QSize textTwips, QSize windowTwips);
    // The address-writing dialog, always from a freshly loaded window.
    void showAddressDialog();

signals:
    // "写入地址" was clicked in the address dialog, with what the field holds.
    void writeAddressClicked(const QString& text);

private:
    QWidget* m_owner;
    QPointer<Form2> m_form;
};
