#pragma once

#include "ui/windows/Form2.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <functional>

class Form2;
class QWidget;
class SerialLink;
struct TransferEstimate;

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

    // The please-wait window (shown without waiting, the window repainted at once). With a link,
    // its detail line follows the link's transfer: bytes on the line of the total and the time
    // left at the line's rate, refreshed while the link lets the window run.
    void showProgress(const QString& text, const SerialLink* link = nullptr, bool cancellable = false);
    // A detail line of the caller's own ("第 3 块，共 51 块").
    void setProgressDetail(const QString& detail);
    // A few lines at the foot of the window on what the transfer is about (the file it sends);
    // cleared by showProgress.
    void setProgressSubject(const QString& subject);
    // The caller's own words for the followed transfer, refreshed as the transfer text would be
    // (a transfer of many writes counts its blocks and the time left for all of them).
    void setProgressDetailFormat(std::function<QString(const TransferEstimate&)> format);
    void hideProgress();
    // The operator asked the running transfer to stop (cleared by showProgress).
    bool cancelRequested() const { return m_cancelRequested; }

    // "已发送 12,000 / 58,000 字节，约剩 42 秒"; once all is sent, "已发送 58,000 字节，等待设备应答".
    static QString transferText(qint64 onLine, qint64 total, int msLeft);
    // The report and help viewer: one window, reused while it is open.
    void showText(const QString& caption, const QString& text, QSize textTwips, QSize windowTwips);
    // The address-writing dialog, always from a freshly loaded window.
    void showAddressDialog();

signals:
    // "写入地址" was clicked in the address dialog, with what the field holds.
    void writeAddressClicked(const QString& text);

private:
    void followTransfer();

    QWidget* m_owner;
    QPointer<Form2> m_form;
    const SerialLink* m_progressLink = nullptr;
    std::function<QString(const TransferEstimate&)> m_detailFormat;
    QTimer m_progressTimer;
    bool m_cancelRequested = false;
};
