#pragma once

#include "content/Shortcut.h"
#include "ui/shell/WorkPanel.h"

struct PanelContext;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The combined scroll shortcut editor Frame14: text and short message calls put together segment
// by segment and stored in a numbered slot of the devices.
class ShortcutPanel : public WorkPanel
{
    Q_OBJECT
public:
    ShortcutPanel(QWidget* form, PanelContext& context);

    QGroupBox* frame() const override { return m_frame; }
    // Start-up: size "大号", number 1, inserting text, no segments.
    void initialise();

    // Command39(0) and (1): what "<< 添加" adds next.
    void chooseInsertMode(bool message);
    void addSegment();     // Command40
    void undoSegment();    // Command39(2)
    void clearSegments();  // Command42
    void inputClicked();   // a click into Text15
    void save();           // Command41

    // The preview: the shortcut stored and then called, scrolling.
    std::optional<PanelPreview> preview() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The slot's line changed in ZhKj16.TXT.
    void recordUpdated(const QString& recordFile);

private:
    void showPreview();
    void setInputShaded(bool shaded);

    PanelContext& m_context;
    QGroupBox* m_frame;
    QLabel* m_sizeLabel;        // Label17(0)
    QComboBox* m_size;          // Combo18
    QLabel* m_numberLabel;      // Label17(1)
    QComboBox* m_number;        // Combo19
    QPushButton* m_insert[3];   // Command39(0) text, (1) short message, (2) undo
    QLabel* m_prompt;           // Label18(0)
    QPlainTextEdit* m_input;    // Text15
    QPushButton* m_add;         // Command40
    QPushButton* m_clear;       // Command42
    QPlainTextEdit* m_preview;  // Text14
    QCheckBox* m_boot;          // Check5
    QPushButton* m_save;        // Command41

    ShortcutSegments m_segments;
    bool m_messageMode = false;
};
