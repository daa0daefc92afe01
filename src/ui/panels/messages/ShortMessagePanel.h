#pragma once

#include "content/ShortMessage.h"
#include "ui/shell/WorkPanel.h"

#include <QString>

struct PanelContext;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The graphic short message editor Frame10: typed text or a picture becomes a strip of character
// cells stored in a numbered slot of the devices. The device model (Frame11, never shown) decides
// whether the text can be shifted and zoomed.
class ShortMessagePanel : public WorkPanel
{
    Q_OBJECT
public:
    ShortMessagePanel(QWidget* form, PanelContext& context);

    QGroupBox* frame() const override { return m_frame; }
    // The remembered text comes back, the shift and zoom lists are refilled, slot 1 is chosen and
    // the controls are arranged.
    void opened() override;

    // Start-up: the defaults of the lists and the font list.
    void initialise(const QStringList& fonts);
    // Start-up: the device model kept in xinghao.txt.
    void restoreSettings();
    // The model selection: only the first model can shift and zoom text; the choice is kept.
    void chooseModel(int index);
    // The send panel takes the work area: the editor is hidden with its frame.
    void hideEditor();

    // "下载字符" and "下载图片".
    void downloadText();
    void downloadPicture();

    // The preview: the typed message stored and shown, scrolling.
    std::optional<PanelPreview> preview() override;

signals:
    // The model decides whether the shift and zoom of text are offered (the address book's
    // description label follows the same switch).
    void adjustableChanged(bool adjustable);
    // A slot's line changed in the record file of that size ("DXD" or "DXX").
    void recordUpdated(const QString& recordFile);

private:
    void arrange();
    MessageSize size() const;
    // Queues the prepared message, or tells the status line that nothing was sent.
    void submit(const QString& what, const std::optional<PreparedMessage>& message);
    // A download with this panel's link, canvas and records, showing progress for long strips.
    // The panel's fields as "下载字符" reads them, with the text it sends.
    MessageTextInput textInput(const QString& text) const;

    PanelContext& m_context;
    QGroupBox* m_frame;
    QPlainTextEdit* m_editor;    // Text7
    QLabel* m_fontLabel;         // Label13
    QComboBox* m_font;           // Combo11
    QComboBox* m_size;           // Combo10(0)
    QComboBox* m_shift;          // Combo10(1)
    QComboBox* m_zoom;           // Combo10(2)
    QComboBox* m_slot;           // Combo10(3)
    QLabel* m_listLabels[4];     // Label14(0..3)
    QCheckBox* m_bold;           // Check1
    QCheckBox* m_showNow;        // Check3
    QPushButton* m_sendText;     // Command2
    QPushButton* m_sendPicture;  // Command24
    QGroupBox* m_modelFrame;     // Frame11
    QRadioButton* m_models[3];   // Option4(0..2)

    QString m_lastText;          // the text of the last message that passed its checks
};
