#include "ui/panels/scroll/ScrollParametersPanel.h"

#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"

#include <QGroupBox>

ScrollParametersPanel::ScrollParametersPanel(QWidget* form, PanelContext& context) : WorkPanel(form), m_context(context)
{
    m_frame = Controls::frame(form, QStringLiteral("Frame15"), QStringLiteral("滚动参数设置"), 120, 1260, 9255, 2430);
    m_frame->hide();
}
