#pragma once

#include "link/Addressing.h"
#include "records/RecordLists.h"
#include "send/SendMode.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>

class Clock;
class ProgramDirs;
class Prompter;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class SerialLink;
class WorkCanvas;

struct SendPanelServices
{
    Prompter& prompter;
    SerialLink& link;
    Clock& clock;
    const ProgramDirs& dirs;
    WorkCanvas& canvas;
    std::function<std::optional<AddressTarget>()> resolveAddress;
    std::function<QString()> specificAddress; // the text of the specific-address field
};

// The send panel Frame4 with the send buttons and slot fields that stand beside it on the window:
// the operator picks a send mode, writes or picks what to send, and sends it.
class SendPanel : public QObject
{
    Q_OBJECT
public:
    SendPanel(QWidget* form, SendPanelServices services);

    QGroupBox* frame() const { return m_frame; }
    QComboBox* modeList() const { return m_modeList; }
    QPlainTextEdit* editor() const { return m_editor; }
    SendMode mode() const;

    // Runs on every choice in the send-mode list, the selections of start-up included.
    void ModeChange(int mode);
    void SendPanelLayout();
    // "当前发送模式 >> " and the current mode's name.
    void showModeCaption();
    void SendActionClicked(int button);
    void VerticalText(bool vertical);
    // Selects the whole row under the caret of the list editor.
    void SetTextLength();

    void setLastText(SendMode mode, const QString& text) { m_lastText[size_t(mode)] = text; }
    QString lastText(SendMode mode) const { return m_lastText[size_t(mode)]; }
    void clearLastTexts() { m_lastText.fill(QString()); }
    void setHorizontalText(const QString& text) { m_horizontalText = text; }
    QString horizontalText() const { return m_horizontalText; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename T> T* control(const char* name) const;
    void buildControls(QWidget* form);
    void applyModeControls(SendMode mode);
    bool fillEditor(SendMode mode);
    void restoreLastText(SendMode mode);
    void restoreStaticParams(SendMode mode);
    void showList(const QString& recordFile);
    void chooseRow();
    void copyToHolder();
    void startCountdown(int seconds);
    void countdownTick();
    void setEditorLocked(bool locked);

    QWidget* m_form;
    SendPanelServices m_services;
    RecordLists m_records;
    QGroupBox* m_frame = nullptr;
    QComboBox* m_modeList = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QPushButton* m_send[2] = {};
    QLineEdit* m_seconds = nullptr;
    std::array<QString, kSendModeCount> m_lastText;
    QString m_horizontalText; // custom-font text kept while the editor shows it in columns

    QTimer m_countdown; // Timer4
    int m_countdownTotal = 0;
    int m_countdownElapsed = 0;
};
