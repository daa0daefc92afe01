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

    // Where the work area begins (twips): the panels other than the send panel are placed there.
    void setWorkTop(int top) { m_workTop = top; }
    int workTop() const { return m_workTop; }
    // The buttons as the shipped window has them: hidden, partly beyond its edge.
    void placeButtonsAsShipped();
    // The buttons in one row across the window, shown.
    void placeButtonsInRow(int top, int height);
    // Places the current panel's frame again (after a layout change), without its own steps.
    void placeCurrent();

signals:
    // The frames are switched; what stands beside the panels may follow before the panel's own
    // steps run.
    void switching(CurrentPanel id);

private:
    void switchFrames(CurrentPanel id);

    void placeFrame(CurrentPanel id);

    CurrentPanel m_current = CurrentPanel::Send;
    int m_workTop = 1260;
    std::array<QPushButton*, kPanelCount> m_buttons{};
    std::array<WorkPanel*, kPanelCount> m_panels{};
};
