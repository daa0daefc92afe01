#pragma once

#include "send/ScrollParameters.h"
#include "ui/shell/WorkPanel.h"

#include <QByteArray>
#include <QList>

#include <optional>

struct PanelContext;
class Prompter;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The scroll parameter panel Frame15: how the devices scroll their caption. It fills itself from
// GDCS.txt each time it opens and sends with "设置参数" (Command45).
class ScrollParametersPanel : public WorkPanel
{
    Q_OBJECT
public:
    ScrollParametersPanel(QWidget* form, PanelContext& context);

    QGroupBox* frame() const override { return m_frame; }
    // OpenScrollParameters: the labels, then the lists (and the line) from GDCS.txt.
    void opened() override;
    void SetScrollParameters();

    // What "设置参数" would write now, to every device, for the preview of a scrolling caption:
    // before the panel was first opened, the parameters GDCS.txt keeps. Nothing when a field holds
    // nothing that can be sent (the device then keeps its factory settings).
    QList<QByteArray> previewWrites();

private:
    void showDefaults();
    // The panel's values, or nothing after telling the operator what cannot be sent.
    std::optional<ScrollParameterChoice> choice();
    std::optional<ScrollParameterChoice> choice(Prompter& prompter);
    // What GDCS.txt holds, when the panel wrote it.
    std::optional<KeptScrollParameters> kept() const;
    void send(const ScrollParameterChoice& choice);

    PanelContext& m_context;
    QGroupBox* m_frame;
    QLabel* m_labels[10] = {};                    // Label12(0..9)
    QComboBox* m_lists[kScrollListCount] = {};    // Combo7(0..7)
    QLineEdit* m_line = nullptr;                  // Text16
    QLineEdit* m_pause = nullptr;                 // Text17
    QCheckBox* m_keep = nullptr;                  // Check6
    QPushButton* m_set = nullptr;                 // Command45
    bool m_opened = false;
};
