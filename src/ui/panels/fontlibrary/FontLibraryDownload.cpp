#include "ui/panels/fontlibrary/FontLibraryDownload.h"

#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"

#include <QPushButton>

FontLibraryDownload::FontLibraryDownload(QWidget* form, PanelContext& context) : QObject(form), m_context(context)
{
    // Beyond the window's width in the shipped layout.
    m_button = Controls::button(form, QStringLiteral("Command18"), QStringLiteral("下载字库"), 12000, 840, 1200, 495);
}
