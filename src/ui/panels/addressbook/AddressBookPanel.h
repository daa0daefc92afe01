#pragma once

#include "link/Addressing.h"

#include <QList>
#include <QObject>

struct PanelContext;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// The address book Frame13: the known device addresses with descriptions and check marks; the
// checked ones form the queue of queue addressing. The scan asks which of them answer.
class AddressBookPanel : public QObject
{
    Q_OBJECT
public:
    AddressBookPanel(QWidget* form, PanelContext& context);

    QGroupBox* frame() const { return m_frame; }
    // The records in list order with their check marks, for the queue.
    QList<AddressEntry> entries() const;
    // The device model switches the description's label along with the short message adjustments.
    void setDescriptionLabelEnabled(bool enabled);

private:
    PanelContext& m_context;
    QGroupBox* m_frame;
    QPushButton* m_scan;           // Command28
    QLabel* m_descriptionLabel;    // Label6
};
