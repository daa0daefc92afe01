#pragma once

#include <QObject>
#include <QString>

#include <array>

class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QWidget;

// The ten ways the send panel sends, in the order of the send-mode list.
enum class SendMode {
    ScrollLargeFont,
    ScrollSmallFont,
    ScrollLargeMessage,
    ScrollSmallMessage,
    ScrollShortcut,
    StaticStoredPicture,
    StaticCustomFont,
    StaticTemporaryPicture,
    StaticLargeFont,
    StaticSmallFont,
};
inline constexpr int kSendModeCount = 10;

// The send panel Frame4 with the send buttons and slot fields that stand beside it on the window.
class SendPanel : public QObject
{
    Q_OBJECT
public:
    explicit SendPanel(QWidget* form);

    QGroupBox* frame() const { return m_frame; }
    QComboBox* modeList() const { return m_modeList; }
    QPlainTextEdit* editor() const { return m_editor; }

    // Runs on every choice in the send-mode list, the selections of start-up included.
    void ModeChange(int mode);
    void SendPanelLayout();
    void setLastText(SendMode mode, const QString& text) { m_lastText[size_t(mode)] = text; }
    QString lastText(SendMode mode) const { return m_lastText[size_t(mode)]; }
    void clearLastTexts() { m_lastText.fill(QString()); }
    QString caption() const;

private:
    QWidget* m_form;
    QGroupBox* m_frame;
    QComboBox* m_modeList;
    QPlainTextEdit* m_editor;
    std::array<QString, kSendModeCount> m_lastText;
};
