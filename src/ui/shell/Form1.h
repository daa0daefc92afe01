#pragma once

#include "engine/LineChoice.h"
#include "engine/Lines.h"
#include "imaging/WorkCanvas.h"
#include "records/RecordLists.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"
#include "ui/shell/WindowLayout.h"
#include "ui/shell/WorkPanel.h"
#include "ui/widgets/TextHolder.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <memory>

class AddressBar;
class AddressBookPanel;
class Clock;
class FontLibraryDownload;
class HistoryRecorder;
class ItemCommands;
class RundownPanel;
class RundownStore;
class ScheduleDriver;
class WallClock;
struct RundownItem;
struct SendRecord;
class Form2;
class MaintenanceMenu;
class PanelHost;
class PortMap;
class PreviewWindow;
class QComboBox;
class ProgramDirs;
class Prompter;
class QGroupBox;
class QPushButton;
class QScrollArea;
class RemotePanel;
class ScrollParametersPanel;
class SecondaryWindow;
class SendPanel;
class ShortMessagePanel;
class ShortcutPanel;
class StaticPanel;
class StatusLine;
class TopBar;

// What the main window needs from outside: the prompter, the clock, the port mapping and the
// program's folders. The same window runs on screen, in tests and in script mode.
struct Form1Services
{
    Prompter& prompter;
    Clock& clock;
    const PortMap& ports;
    const ProgramDirs& dirs;
    // The layout for this run; otherwise the one kept in the settings.
    std::optional<WindowLayout> layout = std::nullopt;
    // Shows the virtual monitor of a simulated device; empty when no device is simulated.
    std::function<void()> showMonitor = {};
    // The calendar clock of the schedule and the on-air marks; the system's when null.
    const WallClock* wallClock = nullptr;
};

// The main window: a fixed top bar, the address mode frame, one work panel at a time, the address
// book and the other-functions menu. It only puts the parts together and wires what one part
// needs from another.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(Form1Services services);
    ~Form1() override;

    // The start-up sequence: splash window, defaults, saved settings, layout, port probe.
    void load();

    // The chosen port and speed.
    LineChoice& link() { return m_line; }
    Lines& lines() { return m_lines; }
    CommandGuard& guard() { return m_guard; }
    HistoryRecorder& history() { return *m_history; }
    RundownPanel* rundownPanel() const { return m_rundown; }
    ScheduleDriver* scheduleDriver() const { return m_schedule; }
    // "加入节目单": what the send panel holds now becomes an item at the rundown's end.
    void addToRundown();
    // Sends a history entry again, as a new command of the operator.
    void resend(const SendRecord& send);
    // The network server and the guests' messages, in a window of their own.
    RemotePanel& remote() { return *m_remote; }
    // The report, help and address window.
    Form2* form2() const;
    // The please-wait window of the running command.
    Form2* progressWindow() const;
    CurrentPanel currentPanel() const;
    TopBar* topBar() const { return m_topBar; }
    SendPanel* sendPanel() const { return m_sendPanel; }
    PreviewWindow* previewWindow() const { return m_preview; }

    void ArrangeMainWindow();
    void HideSelectors();
    void showPanel(CurrentPanel panel);

    WindowLayout windowLayout() const { return m_layout; }
    // The operator's switch: arranges the window anew and keeps the choice.
    void chooseLayout(WindowLayout layout);

    // Everything the window shows lies on one page of the window's full size (twips as laid out);
    // the window is as tall as the page where the screen allows, and scrolls it where not.
    QWidget* page() const { return m_page; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    // Scrolls the page so the operator sees `widget`, as much of it as the window holds.
    void reveal(QWidget* widget);

signals:
    void layoutChanged(WindowLayout layout);
    // A save of the program did not reach the disk (told once a run for each file); the operator
    // has seen a message, and a status line can keep it in view.
    void saveFailed(const QString& path, const QString& reason);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Tab follows the window as it is arranged at that moment.
    bool focusNextPrevChild(bool next) override;

private:
    void buildHiddenFrames();
    void wire();
    void panelSwitching(CurrentPanel panel);
    void showHelp();
    // The menu's port or baud list beside its item (window twips).
    void popUpBesideMenu(QComboBox* list, int left, int top);
    // The page's height; the window follows as far as its screen allows.
    void setWindowHeight(int twips);
    // The window's size and place for the page on the screen it is on: no taller than the screen
    // leaves room for, inside the screen's free area.
    void fitToScreen();
    void buildLayoutSwitch();
    // Puts what the layout decides where it belongs: the panel buttons, the address mode frame, the
    // work area, the send panel, the status line and the font library button.
    void applyLayout();
    // The window's height once started, before the menu is unfolded.
    int restingHeight() const;
    // The drawers below the work area in the full layout: the menu or the address book.
    void menuUnfolded(bool open);
    void showAddressBook(bool open);
    void fitDrawers();
    void restorePortSettings();
    void buildPreview();
    // The panel the preview shows: the current one when it puts content on the video, otherwise
    // the last one that did.
    void followPanel(CurrentPanel panel);
    void saveSendMode();
    // The rundown, the schedule and re-sending from the history.
    void buildDesk();
    // Once the database is open: the rundown's items and the schedule's clock.
    void startDesk();

    // Set before any control is placed: every placement turns twips into pixels at this scale.
    struct ScreenScale
    {
        ScreenScale();
    } m_scale;
    Form1Services m_services;
    QScrollArea* m_scrollArea;
    QWidget* m_page; // every part of the window, placed in twips
    Lines m_lines;
    LineChoice m_line;
    CommandGuard m_guard;
    WorkCanvas m_canvas; // the hidden picture box every picture and rendered text passes through
    TextHolder m_holder;
    RecordLists m_records;
    SecondaryWindow* m_windows;
    AddressBar* m_addressBar;
    PanelContext m_context;

    TopBar* m_topBar = nullptr;
    PanelHost* m_host = nullptr;
    SendPanel* m_sendPanel = nullptr;
    ScrollParametersPanel* m_scrollPanel = nullptr;
    StaticPanel* m_staticPanel = nullptr;
    ShortcutPanel* m_shortcutPanel = nullptr;
    ShortMessagePanel* m_messagePanel = nullptr;
    AddressBookPanel* m_addressBook = nullptr;
    MaintenanceMenu* m_menu = nullptr;
    FontLibraryDownload* m_fontLibrary = nullptr;
    QGroupBox* m_frame6 = nullptr; // the static caption frame, never shown
    StatusLine* m_statusLine = nullptr;
    QPushButton* m_monitorButton = nullptr; // only while a device is simulated
    QPushButton* m_bookButton = nullptr;    // opens the address book (full layout)
    QPushButton* m_previewButton = nullptr; // opens the preview (full layout)
    QPushButton* m_historyButton = nullptr; // opens the history (full layout)
    HistoryRecorder* m_history = nullptr;   // every command's report, kept
    RemotePanel* m_remote = nullptr;
    PreviewWindow* m_preview = nullptr;
    std::unique_ptr<WallClock> m_systemClock;
    const WallClock* m_wallClock = nullptr;
    std::unique_ptr<ItemCommands> m_itemCommands;
    std::unique_ptr<RundownStore> m_rundownStore;
    RundownPanel* m_rundown = nullptr;
    ScheduleDriver* m_schedule = nullptr;
    QPushButton* m_addToRundownButton = nullptr; // full layout
    WorkPanel* m_previewPanel = nullptr;
    WindowLayout m_layout = WindowLayout::Full;
    bool m_loaded = false;
    bool m_closeWhenIdle = false; // the operator closed the window while a command ran
    bool m_followsScreen = false; // fitted again when the window moves to another screen
    QMargins m_fittedFrame;       // the desktop's frame the last fit allowed for
};
