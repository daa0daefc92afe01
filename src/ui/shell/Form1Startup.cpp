// Start-up of the main window: splash, defaults, saved settings, layout and the port probe.
#include "ui/shell/Form1.h"

#include "common/ProgramDirs.h"
#include "link/BaudCode.h"
#include "records/RecordLists.h"
#include "ui/panels/addressbook/AddressBookPanel.h"
#include "ui/panels/maintenance/MaintenanceMenu.h"
#include "ui/panels/messages/ShortMessagePanel.h"
#include "ui/panels/send/SendPanel.h"
#include "ui/panels/shortcuts/ShortcutPanel.h"
#include "ui/panels/static/StaticPanel.h"
#include "ui/shell/HistoryRecorder.h"
#include "ui/shell/AddressBar.h"
#include "ui/shell/TopBar.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FontLists.h"
#include "ui/windows/Form2.h"
#include "ui/windows/PreviewWindow.h"
#include "ui/windows/SecondaryWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>

namespace {

const QString kDefaultScrollText = QStringLiteral("视频彩色字幕机信息发布程序。");

} // namespace

void Form1::load()
{
    const ProgramDirs& dirs = m_services.dirs;
    // Temporaries of saves killed in the middle (a crash, a power cut) would pile up for ever.
    dirs.removeStaleTemporaries();

    m_menu->initialise();
    const FontLists fonts = installedFontLists();
    m_sendPanel->initialise(fonts.sorted);
    m_staticPanel->initialise(fonts.ordered);
    m_shortcutPanel->initialise();
    m_messagePanel->initialise(fonts.sorted);

    // Splash window while the settings load.
    m_windows->load().showCentred();
    QCoreApplication::processEvents();
    hide();

    m_addressBar->setSpecificAddress(QStringLiteral("0"));
    m_holder.setText(QStringLiteral("·74HC595串并行输出芯片及其应用程序\r\n·NE5532制作的耳机放大器\r\n"
                                    "·红外线摄像机的原理特性及其选择"));
    setWindowTitle(QStringLiteral("Tavolin视频静态图文叠加器JT-V1.2"));

    // The last scrolling text comes back into the send editor.
    QString lastText = ReadTextMemo(dirs, QStringLiteral("Fszk_Gdd"));
    if (lastText.isEmpty())
        lastText = kDefaultScrollText;
    m_sendPanel->showInEditor(lastText);
    m_sendPanel->setLastText(SendMode::ScrollLargeFont, lastText);

    ArrangeMainWindow();
    m_addressBar->setSpecificAddress(QStringLiteral("0"));
    dirs.ensureSaveDir();
    m_history->open();
    startDesk();
    m_addressBook->load();

    restorePortSettings();
    m_addressBar->setSpecificAddress(QStringLiteral("0"));
    m_messagePanel->restoreSettings();
    m_preview->restore();

    // Start-up leaves the static panel, or the send panel when a send mode was saved.
    show();
    m_windows->form()->hide();
    HideSelectors();
    ArrangeMainWindow();
    setWindowHeight(restingHeight());
    QCoreApplication::processEvents();

    if (const std::optional<int> mode = dirs.savedNumber(QStringLiteral("end_fs_mode.txt"));
        mode && *mode >= 0 && *mode < kSendModeCount) {
        Controls::choose(m_sendPanel->modeList(), *mode);
    }
    show();
    m_windows->unload(); // the splash role is over
    m_loaded = true;

    // Probe the restored port once, so a missing adapter is reported now; on the line, so a network
    // server that does not answer never holds up the window.
    if (m_topBar->portList()->currentIndex() > 0)
        m_guard.submit(portProbe(m_line.place()));
}

void Form1::restorePortSettings()
{
    const ProgramDirs& dirs = m_services.dirs;
    m_line.setSettings(settingsText(kDefaultBaudCode));

    m_topBar->setRestoring(true);
    const std::optional<int> port = dirs.savedNumber(QStringLiteral("COM.TXT"));
    if (port && *port >= 0 && *port < m_topBar->portList()->count())
        Controls::choose(m_topBar->portList(), *port);

    // A missing or unreadable BTL.TXT is (re)made with the factory speed, 115200.
    std::optional<int> baud = dirs.savedNumber(QStringLiteral("BTL.TXT"));
    if (!baud || !isBaudCode(*baud)) {
        dirs.saveText(QStringLiteral("BTL.TXT"), QString::number(kDefaultBaudCode));
        baud = kDefaultBaudCode;
    }
    Controls::choose(m_topBar->baudList(), *baud);
    m_topBar->setRestoring(false);
}
