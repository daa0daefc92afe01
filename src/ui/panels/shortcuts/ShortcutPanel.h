#pragma once

#include "ui/shell/WorkPanel.h"

struct PanelContext;
class QComboBox;
class QGroupBox;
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
    // Start-up: size "大号", number 1, inserting text.
    void initialise();

private:
    PanelContext& m_context;
    QGroupBox* m_frame;
    QComboBox* m_size;          // Combo18
    QComboBox* m_number;        // Combo19
    QPushButton* m_insert[2];   // Command39(0), Command39(1)
};
