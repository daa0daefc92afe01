// Where the main window's parts stand: the full layout, where every function is within reach, and
// the shipped layout, the window as the devices' old tool arranged it.
#include "ui/shell/Form1.h"

#include "store/StoreDatabase.h"
#include "ui/shell/HistoryRecorder.h"
#include "ui/panels/remote/RemotePanel.h"

#include "ui/panels/addressbook/AddressBookPanel.h"
#include "ui/panels/fontlibrary/FontLibraryDownload.h"
#include "ui/panels/maintenance/MaintenanceMenu.h"
#include "ui/panels/send/SendPanel.h"
#include "ui/shell/AddressBar.h"
#include "ui/shell/HistoryRecorder.h"
#include "ui/shell/PanelHost.h"
#include "ui/shell/StatusLine.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/Twips.h"
#include "ui/windows/Form2.h"
#include "ui/windows/SecondaryWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kFormWidth = 9600;

// The full layout, top to bottom (twips).
namespace Full {
constexpr int kButtonsTop = 840, kButtonsHeight = 420; // the five panel buttons in one row
constexpr int kAddressTop = 1320;                      // the address mode frame
constexpr int kWorkTop = 1710;                         // every panel, the send panel too
constexpr int kStatusTop = 5740, kStatusHeight = 300;  // under the tallest panel (3980)
constexpr int kBarTop = 6100;                          // the font library button, the menu's toggle
constexpr int kHeight = 6560;
constexpr int kDrawerTop = 6520;                       // the menu or the address book, unfolded
constexpr int kMenuHeight = 2400, kBookHeight = 2775, kDrawerMargin = 80;
} // namespace Full

// The shipped layout's own places.
namespace Shipped {
constexpr int kAddressTop = 785;
constexpr int kSendTop = 1020;
constexpr int kWorkTop = 1260;
constexpr int kHeight = 5800;
} // namespace Shipped

} // namespace

void Form1::buildLayoutSwitch()
{
    // The address book opens below the work area like the menu: a drawer.
    m_bookButton = Controls::button(m_page, QStringLiteral("AddressBookButton"), QStringLiteral("设备地址簿 ▼"), 6300,
                                    Full::kAddressTop - 20, 1800, 370);
    m_bookButton->setCheckable(true);
    m_bookButton->hide();
    connect(m_bookButton, &QPushButton::toggled, this, &Form1::showAddressBook);
    m_previewButton = Controls::button(m_page, QStringLiteral("PreviewButton"), QStringLiteral("预览"), 8200,
                                       Full::kAddressTop - 20, 1175, 370);
    m_previewButton->setToolTip(QStringLiteral("发送前看看设备将显示的画面"));
    m_previewButton->hide();
    m_history = new HistoryRecorder(m_services.dirs.saveFile(StoreDatabase::kFileName), m_services.prompter, this);
    m_historyButton = Controls::button(m_page, QStringLiteral("HistoryButton"), QStringLiteral("发送记录"), 5900,
                                       Full::kBarTop - 40, 1100, 380);
    m_historyButton->setToolTip(QStringLiteral("每条发出的命令：时间、来源、目标、字节数和结果"));
    m_historyButton->hide();
    auto* historyAction = new QAction(QStringLiteral("发送记录"), this);
    addAction(historyAction);
    connect(historyAction, &QAction::triggered, m_history, &HistoryRecorder::showView);
    m_remote = new RemotePanel(m_lines, [this] { return m_line.place(); }, &m_history->log(), m_services.dirs,
                               m_services.clock, m_services.prompter, this);
    auto* remoteAction = new QAction(QStringLiteral("远程与观众留言"), this);
    remoteAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    addAction(remoteAction);
    connect(remoteAction, &QAction::triggered, m_remote, &RemotePanel::showAndRaise);

    // The window's context menu (a right click on its background or the top bar) and Ctrl+Shift+L.
    auto* group = new QActionGroup(this);
    auto* full = new QAction(QStringLiteral("完整布局（显示全部功能）"), group);
    auto* shipped = new QAction(QStringLiteral("原始布局"), group);
    for (QAction* a : {full, shipped}) {
        a->setCheckable(true);
        addAction(a);
    }
    connect(full, &QAction::triggered, this, [this] { chooseLayout(WindowLayout::Full); });
    connect(shipped, &QAction::triggered, this, [this] { chooseLayout(WindowLayout::Shipped); });
    // Keys of the window, not actions: a hidden action's shortcut is switched off with it, and
    // the context menu shows actions only.
    auto* toggle = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")), this);
    toggle->setObjectName(QStringLiteral("LayoutShortcut"));
    toggle->setContext(Qt::WindowShortcut);
    connect(toggle, &QShortcut::activated, this, [this] {
        chooseLayout(m_layout == WindowLayout::Full ? WindowLayout::Shipped : WindowLayout::Full);
    });
    // F1 as "帮助": help for what the work area shows.
    auto* help = new QShortcut(QKeySequence(QKeySequence::HelpContents), this);
    help->setObjectName(QStringLiteral("HelpShortcut"));
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &Form1::showHelp);
    // Esc from the main window closes the viewer or the address dialog too, should the desktop
    // have left the keyboard here.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    close->setObjectName(QStringLiteral("CloseDialogShortcut"));
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, this, [this] {
        if (Form2* form = m_windows->form())
            form->closeIfDialog();
    });
    if (m_services.showMonitor) {
        m_monitorButton = Controls::button(m_page, QStringLiteral("MonitorButton"), QStringLiteral("虚拟监视器"),
                                           7100, Full::kBarTop - 40, 1100, 380);
        m_monitorButton->setToolTip(QStringLiteral("模拟设备此刻送到视频上的画面"));
        connect(m_monitorButton, &QPushButton::clicked, this, m_services.showMonitor);
        auto* monitor = new QAction(QStringLiteral("虚拟监视器"), this);
        addAction(monitor);
        connect(monitor, &QAction::triggered, this, m_services.showMonitor);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(this, &Form1::layoutChanged, this, [full, shipped](WindowLayout layout) {
        (layout == WindowLayout::Full ? full : shipped)->setChecked(true);
    });
}

void Form1::chooseLayout(WindowLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    saveLayoutSetting(m_services.dirs, layout);
    applyLayout();
    m_host->placeCurrent();
    if (layout == WindowLayout::Full)
        fitDrawers();
    else
        setWindowHeight(restingHeight());
}

int Form1::restingHeight() const
{
    return m_layout == WindowLayout::Full ? Full::kHeight : Shipped::kHeight;
}

void Form1::menuUnfolded(bool open)
{
    if (m_layout == WindowLayout::Shipped) {
        setWindowHeight(open ? 10000 : 7700);
    } else {
        if (open)
            m_bookButton->setChecked(false);
        fitDrawers();
    }
    if (open)
        reveal(m_menu->frame());
}

void Form1::showAddressBook(bool open)
{
    m_bookButton->setText(open ? QStringLiteral("隐藏地址簿 ▲") : QStringLiteral("设备地址簿 ▼"));
    if (m_layout != WindowLayout::Full)
        return;
    if (open)
        m_menu->fold();
    m_addressBook->frame()->setVisible(open);
    fitDrawers();
    if (open)
        reveal(m_addressBook->frame());
}

void Form1::fitDrawers()
{
    int height = Full::kHeight;
    if (m_menu->isUnfolded())
        height = Full::kDrawerTop + Full::kMenuHeight + Full::kDrawerMargin;
    else if (!m_addressBook->frame()->isHidden())
        height = Full::kDrawerTop + Full::kBookHeight + Full::kDrawerMargin;
    setWindowHeight(height);
}

void Form1::applyLayout()
{
    const bool full = m_layout == WindowLayout::Full;
    if (full) {
        m_host->placeButtonsInRow(Full::kButtonsTop, Full::kButtonsHeight);
        m_host->setWorkTop(Full::kWorkTop);
        Controls::move(m_addressBar->frame(), 120, Full::kAddressTop);
        m_sendPanel->moveTo(120, Full::kWorkTop);
        Controls::place(m_statusLine->label(), 120, Full::kStatusTop, 9255, Full::kStatusHeight);
        Controls::place(m_fontLibrary->button(), 8280, Full::kBarTop - 40, 1095, 380);
        m_menu->placeBottomBar(Full::kBarTop, 5700);
        Controls::place(m_menu->frame(), 0, Full::kDrawerTop, kFormWidth, Full::kMenuHeight);
        Controls::place(m_addressBook->frame(), 120, Full::kDrawerTop, 9255, Full::kBookHeight);
        m_addressBook->frame()->setVisible(m_bookButton->isChecked());
    } else {
        m_host->placeButtonsAsShipped();
        m_host->setWorkTop(Shipped::kWorkTop);
        Controls::move(m_addressBar->frame(), 120, Shipped::kAddressTop);
        m_sendPanel->moveTo(120, Shipped::kSendTop);
        Controls::place(m_fontLibrary->button(), 12000, 840, 1200, 495);
        m_menu->placeBottomBar(6960, 7100);
        m_menu->fold();
        m_bookButton->setChecked(false);
    }
    m_bookButton->setVisible(full);
    m_previewButton->setVisible(full);
    m_historyButton->setVisible(full);
    m_addToRundownButton->setVisible(full);
    m_addressBar->frame()->setVisible(full);
    if (m_monitorButton)
        m_monitorButton->setVisible(full);
    if (full)
        m_addressBook->frame()->hide(); // a drawer, opened from the bottom bar
    m_statusLine->label()->setVisible(full);
    m_sendPanel->setSlotLabels(full);
    emit layoutChanged(m_layout);
}

void Form1::ArrangeMainWindow()
{
    if (m_layout == WindowLayout::Full) {
        applyLayout();
        showPanel(CurrentPanel::StaticContent);
        return;
    }
    setWindowHeight(9900);
    QGroupBox* send = m_sendPanel->frame();
    QGroupBox* book = m_addressBook->frame();
    Controls::move(book, Controls::left(send), Controls::top(send) + Controls::height(send) + 600);
    QGroupBox* menu = m_menu->frame();
    Controls::place(menu, 0, Controls::top(book) + Controls::height(book) + 400, kFormWidth, Controls::height(menu));
    showPanel(CurrentPanel::StaticContent);
}

void Form1::setWindowHeight(int twips)
{
    m_page->setFixedSize(Twips::toPx(kFormWidth), Twips::toPx(twips));
    fitToScreen();
}

namespace {

// What the desktop adds around a window. Known once the window manager has framed the window;
// until then a title bar and thin borders at the screen's scale.
QMargins frameAround(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (window->isVisible() && frame != inner)
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    const int border = Twips::toPx(90);
    return QMargins(border, Twips::toPx(450), border, border);
}

} // namespace

void Form1::fitToScreen()
{
    const QScreen* on = screen();
    if (!on)
        return;
    const QRect free = on->availableGeometry();
    const QMargins frame = frameAround(this);
    m_fittedFrame = frame;
    const QSize page = m_page->size();
    const int room = free.height() - frame.top() - frame.bottom();
    QSize window = page;
    if (page.height() > room) {
        // Never less than the top bar and a strip of the work area.
        window.setHeight(std::max(room, Twips::toPx(2400)));
        window.rwidth() += m_scrollArea->verticalScrollBar()->sizeHint().width();
    }
    setFixedSize(window);
    if (!isVisible())
        return;
    // Inside the screen's free area, moved no further than it must.
    const QRect outer = QRect(pos(), window).marginsAdded(QMargins(0, 0, frame.left() + frame.right(),
                                                                   frame.top() + frame.bottom()));
    QPoint to = outer.topLeft();
    to.setX(std::clamp(to.x(), free.left(), std::max(free.left(), free.right() + 1 - outer.width())));
    to.setY(std::clamp(to.y(), free.top(), std::max(free.top(), free.bottom() + 1 - outer.height())));
    if (to != outer.topLeft())
        move(to);
}

void Form1::reveal(QWidget* widget)
{
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    const QRect at(widget->mapTo(m_page, QPoint(0, 0)), widget->size());
    const int view = m_scrollArea->viewport()->height();
    // Its bottom in view, and its top even when the window cannot hold all of it.
    int value = std::max(bar->value(), at.bottom() + 1 - view);
    value = std::min(value, at.top());
    bar->setValue(value);
}

void Form1::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The window manager has framed the window (or framed it anew): fitted with its real frame.
    // The operator's own moves leave the frame as it was and are not undone.
    if (isVisible() && frameAround(this) != m_fittedFrame)
        fitToScreen();
}

void Form1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWindow* handle = windowHandle(); handle && !m_followsScreen) {
        m_followsScreen = true;
        connect(handle, &QWindow::screenChanged, this, &Form1::fitToScreen);
    }
    fitToScreen();
}
