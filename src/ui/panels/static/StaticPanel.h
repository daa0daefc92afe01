#pragma once

#include "ui/shell/WorkPanel.h"

#include <QString>

struct PanelContext;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The static picture and text panel Frame12: a picture file or typed text becomes the devices'
// static picture, placed, with its background and brightness.
class StaticPanel : public WorkPanel
{
    Q_OBJECT
public:
    StaticPanel(QWidget* form, PanelContext& context);

    QGroupBox* frame() const override { return m_frame; }
    // The holder takes the editor's width and text; the horizontal text is kept.
    void opened() override;

    // Start-up: the defaults of the lists and the font list.
    void initialise(const QStringList& fonts);
    QString horizontalText() const { return m_horizontalText; }

private:
    PanelContext& m_context;
    QGroupBox* m_frame;
    QPlainTextEdit* m_editor;      // RichTextBox4
    QComboBox* m_font;             // Combo16
    QLineEdit* m_dotSize;          // Text12
    QComboBox* m_lineSpacing;      // Combo4
    QComboBox* m_shift;            // Combo15
    QComboBox* m_heightIncrease;   // Combo17
    QCheckBox* m_bold;             // Check4
    QComboBox* m_background;       // Combo13
    QComboBox* m_brightness;       // Combo27
    QComboBox* m_savePosition;     // Combo14 (hidden)
    QLineEdit* m_x;                // Text22
    QLineEdit* m_y;                // Text9
    QLineEdit* m_grayAdjustment;   // Text23
    QString m_horizontalText;
};
