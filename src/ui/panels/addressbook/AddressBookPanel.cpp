#include "ui/panels/addressbook/AddressBookPanel.h"

#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

AddressBookPanel::AddressBookPanel(QWidget* form, PanelContext& context) : QObject(form), m_context(context)
{
    // The address book sits below the send panel, beyond the window's height.
    m_frame = Controls::frame(form, QStringLiteral("Frame13"), QString(), 120, 4035, 9255, 2775);
    m_scan = Controls::button(m_frame, QStringLiteral("Command28"), QStringLiteral("扫描连接的设备"), 7200, 300, 1900, 495);
    m_descriptionLabel = Controls::label(m_frame, QStringLiteral("Label6"), QStringLiteral("地址说明"), 1300, 300, 900, 255);
}

void AddressBookPanel::setDescriptionLabelEnabled(bool enabled)
{
    m_descriptionLabel->setEnabled(enabled);
}

QList<AddressEntry> AddressBookPanel::entries() const
{
    return {};
}
