#include "ui/panels/shortcuts/ShortcutPanel.h"

#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FormLists.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

ShortcutPanel::ShortcutPanel(QWidget* form, PanelContext& context) : WorkPanel(form), m_context(context)
{
    using namespace Controls;
    m_frame = Controls::frame(form, QStringLiteral("Frame14"), QStringLiteral("编辑组合滚动快捷"), 120, 1260, 9255, 2630);
    m_size = list(m_frame, QStringLiteral("Combo18"), FormLists::characterSizes(), 120, 300, 900);
    m_number = list(m_frame, QStringLiteral("Combo19"), FormLists::numbers(1, 16), 1100, 300, 700);
    m_insert[0] = button(m_frame, QStringLiteral("Command39(0)"), QStringLiteral("插入字符"), 1900, 300, 1200, 375);
    m_insert[1] = button(m_frame, QStringLiteral("Command39(1)"), QStringLiteral("插入图文短信"), 3200, 300, 1500, 375);
    m_frame->hide();
}

void ShortcutPanel::initialise()
{
    m_size->setCurrentIndex(0);
    m_number->setCurrentIndex(0);
    m_frame->hide();
    QFont font = m_insert[0]->font();
    font.setBold(true);
    m_insert[0]->setFont(font);
    font.setBold(false);
    m_insert[1]->setFont(font);
}
