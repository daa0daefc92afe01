/*
 * Builds the main window as a fixed-size page inside a vertically scrolling area. It creates the
 * shared line engine, command guard, address bar, secondary windows and records, and hands them to
 * every panel through one context. The work panels are registered with a panel host; on each
 * switch the window hides the controls that give way to the new panel and points the preview at
 * it. wire then routes command reports to the status line and history, progress to the secondary
 * windows, and save failures and size refusals to prompts and the status line. Closing is put off
 * while any line is busy; once all are idle, the window saves the send mode and quits.
 */
#include "ui/shell/Form1.h"

#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "common/SaveFailures.h"
#include "imaging/ImageUse.h"
#include "ui/panels/addressbook/AddressBookPanel.h"
#include "ui/panels/fontlibrary/FontLibraryDownload.h"
#include "ui/panels/maintenance/MaintenanceMenu.h"
#include "ui/panels/messages/ShortMessagePanel.h"
#include "ui/panels/scroll/ScrollParametersPanel.h"
#include "ui/panels/send/SendPanel.h"
#include "ui/panels/shortcuts/ShortcutPanel.h"
#include "ui/panels/static/StaticPanel.h"
#include "store/StoreDatabase.h"
#include "ui/shell/AddressBar.h"
#include "ui/shell/HistoryRecorder.h"
#include "common/WallClock.h"
#include "store/RundownStore.h"
#include "ui/desk/ItemCommands.h"
#include "ui/shell/PanelHost.h"
#include "ui/shell/StatusLine.h"
#include "ui/shell/TopBar.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/InputRules.h"
#include "ui/widgets/ReadingOrder.h"
#include "ui/widgets/Twips.h"
#include "ui/windows/Form2.h"
#include "ui/windows/HelpViewer.h"
#include "ui/windows/PreviewWindow.h"
#include "ui/windows/SecondaryWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The page width, in the units Twips::toPx converts from.
constexpr int kFormWidth = 9600;
} // namespace

Form1::ScreenScale::ScreenScale()
{
    // Constructing a ScreenScale only switches Twips to the screen's scale.
    Twips::useScreenScale();
}

// The guard's place callback reads m_line on every call, so it always follows the port chosen now.
// m_context holds references to these members, so every panel built below shares one line, guard,
// address bar, set of windows and records.
Form1::Form1(Form1Services services)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(services), m_scrollArea(new QScrollArea(this)), m_page(new QWidget),
      m_lines(services.ports, services.prompter, services.clock), m_line(services.ports, m_lines),
      m_guard(m_lines, [this] { return m_line.place(); }), m_holder(m_page), m_records(services.dirs),
      m_windows(new SecondaryWindow(this)), m_addressBar(new AddressBar(m_page, services.prompter)),
      m_context{m_line,    services.prompter, services.clock, services.dirs, m_canvas, m_holder,
                *m_addressBar, m_guard,         *m_windows,     m_records}
{
    setObjectName(QStringLiteral("Form1"));
    setMouseTracking(true);
    // The page scrolls up and down only: the window is always as wide as the page and its bar.
    m_page->setObjectName(QStringLiteral("Page"));
    m_page->setMouseTracking(true);
    m_page->installEventFilter(this);
    m_scrollArea->setObjectName(QStringLiteral("PageScroll"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setWidget(m_page);
    m_scrollArea->viewport()->setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
    m_page->setFixedSize(Twips::toPx(kFormWidth), Twips::toPx(5800));
    // The window takes the page's fixed size, so the operator cannot resize it.
    setFixedSize(m_page->size());

    QWidget* page = m_page;
    m_topBar = new TopBar(page, m_context);
    m_host = new PanelHost(page);
    m_sendPanel = new SendPanel(page, m_context);
    m_scrollPanel = new ScrollParametersPanel(page, m_context);
    m_staticPanel = new StaticPanel(page, m_context);
    m_shortcutPanel = new ShortcutPanel(page, m_context);
    m_messagePanel = new ShortMessagePanel(page, m_context);
    m_host->addPanel(CurrentPanel::Send, m_sendPanel);
    m_host->addPanel(CurrentPanel::ScrollParameters, m_scrollPanel);
    m_host->addPanel(CurrentPanel::StaticContent, m_staticPanel);
    m_host->addPanel(CurrentPanel::ShortcutEditor, m_shortcutPanel);
    m_host->addPanel(CurrentPanel::MessageEditor, m_messagePanel);
    m_addressBook = new AddressBookPanel(page, m_context);
    m_menu = new MaintenanceMenu(page, m_context);
    m_fontLibrary = new FontLibraryDownload(page, m_context);
    buildHiddenFrames();
    m_statusLine = new StatusLine(page);
    // A layout given in the services takes priority over the saved setting.
    m_layout = services.layout.value_or(readLayoutSetting(services.dirs));
    buildLayoutSwitch();
    buildPreview();
    buildDesk();
    // wire runs last because it connects objects created by the build steps above, such as the
    // history recorder and its button.
    wire();
}

void Form1::buildPreview()
{
    // The preview starts on the static panel and moves only when the host reports a switch.
    m_previewPanel = m_staticPanel;
    // The preview gets the panel and the scroll writes through callbacks, so each update reads the
    // current ones, not those present at construction.
    m_preview = new PreviewWindow(
        m_services.dirs, [this] { return m_previewPanel; }, [this] { return m_scrollPanel->previewWrites(); }, this);
    // A change of a panel other than the one shown in the preview changes nothing there, except the
    // scroll parameters, which every scrolling caption moves by.
    for (WorkPanel* panel : std::initializer_list<WorkPanel*>{m_sendPanel, m_staticPanel, m_shortcutPanel,
                                                              m_messagePanel, m_scrollPanel}) {
        connect(panel, &WorkPanel::previewChanged, this, [this, panel] {
            if (panel == m_previewPanel || panel == m_scrollPanel)
                m_preview->scheduleUpdate();
        });
    }
    connect(m_previewButton, &QPushButton::clicked, m_preview, &PreviewWindow::showAndRaise);
    auto* action = new QAction(QStringLiteral("预览"), this);
    addAction(action);
    connect(action, &QAction::triggered, m_preview, &PreviewWindow::showAndRaise);
}

void Form1::followPanel(CurrentPanel panel)
{
    // The scroll parameters put nothing on the video of their own.
    WorkPanel* shown = m_host->panel(panel);
    // The host returns null for a value it holds no panel for; the preview then keeps the panel it
    // had.
    if (shown == nullptr || panel == CurrentPanel::ScrollParameters)
        return;
    // Switching back to the panel already previewed schedules no update.
    if (shown != m_previewPanel) {
        m_previewPanel = shown;
        m_preview->scheduleUpdate();
    }
}

Form1::~Form1()
{
    // Both listeners capture this window, so they are cleared here; otherwise a later save failure
    // or size refusal would call into a deleted window.
    SaveFailures::setListener(nullptr);
    SizeRefusals::setListener(nullptr);
}

void Form1::buildHiddenFrames()
{
    using namespace Controls;
    // Frame6 and its Text4 field are built hidden. The frame still gets the mouse-move filter in
    // wire.
    m_frame6 = Controls::frame(m_page, QStringLiteral("Frame6"), QString(), 120, 1020, 9255, 2415);
    bindInputRule(field(m_frame6, QStringLiteral("Text4"), QStringLiteral("10"), 120, 300, 600, 300),
                  m_services.prompter);
    m_frame6->hide();
    // Frame8 and Frame5 are only hidden children of the page; no pointer to either is kept here.
    Controls::frame(m_page, QStringLiteral("Frame8"), QString(), 120, 4000, 3000, 400)->hide();
    Controls::frame(m_page, QStringLiteral("Frame5"), QString(), 120, 4000, 3000, 400)->hide();
}

void Form1::wire()
{
    // Every save of the program goes through the one file writer, which reports here.
    SaveFailures::setListener([this](const SaveFailure& failure) {
        // The operator is told on every failure. saveFailed also notes the failure on the status
        // line.
        m_services.prompter.inform(QStringLiteral("无法保存文件 %1：%2。\r\n本次运行中对它的修改不会保留。")
                                       .arg(failure.path, failure.reason),
                                   MsgIcon::Exclamation, QStringLiteral("保存失败"));
        emit saveFailed(failure.path, failure.reason);
    });
    // The port list falls back to "关闭" when the port it shows has no device node.
    connect(&m_lines, &Lines::portMissing, this, [this](int port) {
        // Port numbers are compared with list indices, and index 0 is the closed entry. The list
        // changes only when the missing port is the one it shows.
        if (port == m_topBar->portList()->currentIndex())
            Controls::choose(m_topBar->portList(), 0);
    });
    connect(&m_lines, &Lines::progressChanged, m_windows, &SecondaryWindow::showCommandProgress);
    // The progress window cancels a command by the id the lines gave it.
    connect(m_windows, &SecondaryWindow::cancelRequested, &m_lines, [this](quint64 id) { m_lines.cancel(id); });
    connect(&m_guard, &CommandGuard::busyChanged, this, [this](bool busy) {
        if (!busy)
            m_windows->hideCommandProgress();
        // A close put off by closeEvent happens here. Both checks are needed, because busyChanged
        // speaks only for the chosen port, while anyBusy covers every line.
        if (!busy && m_closeWhenIdle && !m_lines.anyBusy())
            close();
    });
    // The queue entries are read from the address book each time an address is resolved.
    m_addressBar->setQueueEntries([this] { return m_addressBook->entries(); });

    connect(m_host, &PanelHost::switching, this, &Form1::panelSwitching);
    // Qt calls slots in the order they were connected, so the window makes room for the panel
    // before the preview follows it.
    connect(m_host, &PanelHost::switching, this, &Form1::followPanel);
    connect(&m_guard, &CommandGuard::finished, m_statusLine, &StatusLine::showReport);
    // Every report from the guard goes both to the status line and to the history file.
    connect(&m_guard, &CommandGuard::finished, m_history, &HistoryRecorder::record);
    connect(m_history, &HistoryRecorder::failed, m_statusLine, &StatusLine::noteSaveFailure);
    connect(m_historyButton, &QPushButton::clicked, m_history, &HistoryRecorder::showView);
    connect(this, &Form1::saveFailed, m_statusLine, &StatusLine::noteSaveFailure);
    // A picture refused for its size: how far it is off, beside the command's report.
    SizeRefusals::setListener([this](const QString& detail) { m_statusLine->noteRefusal(detail); });
    connect(m_statusLine, &StatusLine::historyRequested, this, [this] {
        QStringList lines = m_statusLine->history();
        std::reverse(lines.begin(), lines.end()); // the latest first
        m_windows->showText(QStringLiteral("命令记录（本次运行，最近的在前）"), lines.join(QStringLiteral("\r\n")),
                            QSize(8300, 4300), QSize(8600, 5000));
    });
    connect(m_sendPanel, &SendPanel::modeChosen, m_host, &PanelHost::adoptSendPanel);
    connect(m_messagePanel, &ShortMessagePanel::recordUpdated, m_sendPanel, &SendPanel::recordUpdated);
    connect(m_shortcutPanel, &ShortcutPanel::recordUpdated, m_sendPanel, &SendPanel::recordUpdated);
    connect(m_messagePanel, &ShortMessagePanel::adjustableChanged, m_addressBook,
            &AddressBookPanel::setDescriptionLabelEnabled);

    // Mouse moves over these frames reach eventFilter, where they hide the selectors.
    for (QWidget* frame : std::initializer_list<QWidget*>{m_addressBar->frame(), m_sendPanel->frame(), m_frame6})
        frame->installEventFilter(this);

    connect(m_topBar, &TopBar::helpRequested, this, &Form1::showHelp);
    connect(m_menu, &MaintenanceMenu::unfolded, this, &Form1::menuUnfolded);
    connect(m_menu, &MaintenanceMenu::selectorsHideRequested, this, &Form1::HideSelectors);
    connect(m_menu, &MaintenanceMenu::readParametersRequested, m_topBar, &TopBar::readDeviceParameters);
    connect(m_menu, &MaintenanceMenu::baudListRequested, this,
            [this](int left, int top) { popUpBesideMenu(m_topBar->baudList(), left, top); });
    connect(m_menu, &MaintenanceMenu::portListRequested, this,
            [this](int left, int top) { popUpBesideMenu(m_topBar->portList(), left, top); });
    connect(m_windows, &SecondaryWindow::writeAddressClicked, m_menu, &MaintenanceMenu::WriteDeviceAddress);
}

void Form1::showHelp()
{
    QComboBox* modes = m_sendPanel->modeList();
    ShowHelp(*m_windows, helpDirectory(m_services.dirs),
             helpTopicFor(m_host->current(), modes->currentIndex(), modes->currentText()));
}

void Form1::popUpBesideMenu(QComboBox* list, int left, int top)
{
    // All three lists are hidden first, so only the requested list pops up beside the menu.
    for (QComboBox* l : {m_topBar->baudList(), m_topBar->portList(), m_topBar->spareList()})
        l->hide();
    m_topBar->popUpAt(list, left, top, Controls::width(list));
}

Form2* Form1::form2() const
{
    return m_windows->form();
}

Form2* Form1::progressWindow() const
{
    return m_windows->progressForm();
}

CurrentPanel Form1::currentPanel() const
{
    return m_host->current();
}

void Form1::showPanel(CurrentPanel panel)
{
    m_host->show(panel);
}

void Form1::panelSwitching(CurrentPanel panel)
{
    // What stands beside the panels on the window and gives way to them.
    if (panel == CurrentPanel::Send)
        m_messagePanel->hideEditor();
    // In the full layout, only the send controls give way, for every panel except Send; the other
    // layout decides case by case below.
    if (m_layout == WindowLayout::Full) {
        if (panel != CurrentPanel::Send)
            m_sendPanel->hideSendControls();
        return;
    }
    switch (panel) {
    case CurrentPanel::Send:
    case CurrentPanel::ScrollParameters: break;
    case CurrentPanel::StaticContent:
        // Only the static panel also hides the address book and moves the status frame.
        m_sendPanel->hideSendControls();
        m_addressBook->frame()->hide();
        Controls::move(m_topBar->statusFrame(), 100, 20);
        break;
    case CurrentPanel::ShortcutEditor:
    case CurrentPanel::MessageEditor:
    case CurrentPanel::Rundown: m_sendPanel->hideSendControls(); break;
    }
}

void Form1::HideSelectors()
{
    m_topBar->hideSelectors();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // The page is the window's background.
    if (watched == m_page && event->type() == QEvent::MouseMove)
        m_menu->clearHighlight();
    // A move over any watched frame, but not over the page, hides the selectors. Over the send
    // frame it also hides the open mode list.
    if (event->type() == QEvent::MouseMove && watched != m_page) {
        HideSelectors();
        if (watched == m_sendPanel->frame() && m_sendPanel->modeList()->isVisible())
            m_sendPanel->modeList()->hide();
    }
    return QWidget::eventFilter(watched, event);
}

bool Form1::focusNextPrevChild(bool next)
{
    // Panels, send modes, drawers and layouts move the controls about; the order is worked out
    // from where they stand when the operator presses Tab.
    ReadingOrder::apply(m_page);
    // Reading order is applied before the base class moves focus, so Tab follows the controls'
    // current positions.
    return QWidget::focusNextPrevChild(next);
}

void Form1::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer over the window's own background: no menu item stays highlighted.
    m_menu->clearHighlight();
    QWidget::mouseMoveEvent(event);
}

void Form1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes that come before m_loaded is set skip the send panel refresh.
    if (!m_loaded)
        return;
    // The width is fixed by setFixedSize; what remains is to refresh the send panel.
    m_sendPanel->showModeCaption();
    m_sendPanel->editor()->show();
    // Pending events are handled between steps, so SendPanelLayout runs after the shown caption
    // and editor have been processed.
    QCoreApplication::processEvents();
    m_sendPanel->SendPanelLayout();
    QCoreApplication::processEvents();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // A command on the line finishes first (its outcome is recorded); the window closes after it.
    if (m_lines.anyBusy()) {
        // The close is ignored for now. The busyChanged handler in wire closes the window once the
        // lines are idle.
        m_closeWhenIdle = true;
        event->ignore();
        return;
    }
    // The send mode is saved only on a close that is accepted, never on a deferred one.
    saveSendMode();
    m_windows->unload();
    event->accept();
    // Quitting ends the application event loop, so the secondary windows are unloaded first.
    QApplication::quit();
}

void Form1::saveSendMode()
{
    // The mode list's index is stored as decimal text through the program's directories.
    m_services.dirs.saveText(QStringLiteral("end_fs_mode.txt"), QString::number(m_sendPanel->modeList()->currentIndex()));
}
