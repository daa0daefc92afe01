#pragma once

class QCoreApplication;

// Qt's own texts (the message boxes' buttons, the file dialog, the editors' context menus) in
// Simplified Chinese, whatever the session's locale: the whole window is Chinese.
namespace QtChinese {

// Installs Qt's zh_CN translations from where Qt keeps them; false when they are not installed
// (Debian's qt6-translations-l10n), in which case Qt stays in English.
bool install(QCoreApplication& app);

} // namespace QtChinese
