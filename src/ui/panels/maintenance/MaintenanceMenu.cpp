#include "ui/panels/maintenance/MaintenanceMenu.h"

#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FormLists.h"

#include <QComboBox>
#include <QGroupBox>

namespace {
constexpr int kFormWidth = 9600;
}

MaintenanceMenu::MaintenanceMenu(QWidget* form, PanelContext& context) : QObject(form), m_context(context)
{
    using namespace Controls;
    m_frame = Controls::frame(form, QStringLiteral("Frame1"), QString(), 0, 7210, kFormWidth, 2400);
    m_frame->setFlat(true);
    m_displayItems = list(m_frame, QStringLiteral("Combo20"), {}, 2500, 300, 2800);
    m_displayItems->hide();
    m_frame->hide();
    m_toggle = clickLabel(form, QStringLiteral("Label8"), QStringLiteral("其它功能"), 120, 6960, 1200, 255);
    m_lastOperation = label(form, QStringLiteral("Label19"), QStringLiteral("下面最后一次操作"), 3000, 6960, 2400, 255);
    m_help = clickLabel(form, QStringLiteral("Label2(20)"), QStringLiteral("使用帮助"), 7000, 6960, 1200, 255);
}

void MaintenanceMenu::initialise()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_frame, m_lastOperation, m_help})
        w->hide();
    m_displayItems->clear();
    m_displayItems->addItems(FormLists::displayItems());
    m_displayItems->setCurrentIndex(0);
}
