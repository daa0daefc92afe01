#pragma once

#include "ui/shell/WorkPanel.h"

#include <QObject>

#include <array>

class QPushButton;
class QWidget;

// The work area: which of the five panels it shows (CurrentPanel), and the five panel buttons.
// A button disables itself and enables the others, hides the other panels' frames, shows and
// places its own, and then runs the panel's own steps.
class PanelHost : public QObject
{
    Q_OBJECT
public:
    explicit PanelHost(QWidget* form);

    void addPanel(CurrentPanel id, WorkPanel* panel);
    CurrentPanel current() const { return m_current; }
    QPushButton* button(CurrentPanel id) const { return m_buttons[size_t(id)]; }
    WorkPanel* panel(CurrentPanel id) const { return m_panels[size_t(id)]; }

    // The action of a panel button.
    void show(CurrentPanel id);
    // A send mode was chosen: the send panel takes the work area without being set up again.
    void adoptSendPanel();

signals:
    // The frames are switched; what stands beside the panels may follow before the panel's own
    // steps run.
    void switching(CurrentPanel id);

private:
    void switchFrames(CurrentPanel id);

    CurrentPanel m_current = CurrentPanel::Send;
    std::array<QPushButton*, kPanelCount> m_buttons{};
    std::array<WorkPanel*, kPanelCount> m_panels{};
};
