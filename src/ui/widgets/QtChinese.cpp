#include "ui/widgets/QtChinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtChinese {

bool install(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    // qtbase holds every text our windows show: buttons, dialogs, menus.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace QtChinese
