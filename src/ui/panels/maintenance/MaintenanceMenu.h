#pragma once

#include <QObject>

struct PanelContext;
class ClickLabel;
class QComboBox;
class QGroupBox;
class QLabel;
class QWidget;

// The other-functions menu Frame1 at the bottom of the window, with its toggle Label8, the
// last-operation label Label19 and the help label Label2(20): display switches, restart, erase of
// the start-up display, the caption report, address writing.
class MaintenanceMenu : public QObject
{
    Q_OBJECT
public:
    MaintenanceMenu(QWidget* form, PanelContext& context);

    QGroupBox* frame() const { return m_frame; }
    // Start-up: the menu is folded away and the display-items list filled.
    void initialise();

private:
    PanelContext& m_context;
    QGroupBox* m_frame;
    QComboBox* m_displayItems; // Combo20
    ClickLabel* m_toggle;      // Label8
    QLabel* m_lastOperation;   // Label19
    ClickLabel* m_help;        // Label2(20)
};
