#pragma once

#include "imaging/WorkCanvas.h"
#include "link/Addressing.h"
#include "link/SerialLink.h"

#include <QPointer>
#include <QWidget>

class Clock;
class Form2;
class PortMap;
class ProgramDirs;
class Prompter;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class SendPanel;
class TopBar;

// What the main window needs from outside: the prompter, the clock, the port mapping and the
// program's folders. The same window runs on screen, in tests and in script mode.
struct Form1Services
{
    Prompter& prompter;
    Clock& clock;
    const PortMap& ports;
    const ProgramDirs& dirs;
};

// Which panel the work area shows.
enum class CurrentPanel { Send = 0, ScrollParameters = 1, StaticContent = 2, ShortcutEditor = 3, MessageEditor = 4 };

// The main window: a fixed top bar and one work panel at a time.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(Form1Services services);
    ~Form1() override;

    // The start-up sequence: splash window, defaults, saved settings, layout, port probe.
    void load();

    SerialLink& link() { return m_link; }
    Form2* form2() const;
    CurrentPanel currentPanel() const { return m_currentPanel; }
    TopBar* topBar() const { return m_topBar; }
    SendPanel* sendPanel() const { return m_sendPanel; }

    // The address mode frame's choice, for every addressed sender.
    std::optional<AddressTarget> resolveAddress();

    void ArrangeMainWindow();
    void HideSelectors();
    void showPanel(CurrentPanel panel);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename T> T* control(const QString& name) const { return findChild<T*>(name); }

    void buildAddressFrame();
    void buildPanels();
    void buildStaticPanel();
    void buildMessagePanel();
    void buildShortcutPanel();
    void buildMenuPanel();
    void buildHiddenFrames();
    void setWindowHeight(int twips);
    void chooseModel(int index);
    void fillFontLists();
    void restoreSavedSettings();
    void saveSendMode();

    Form1Services m_services;
    SerialLink m_link;
    TopBar* m_topBar = nullptr;
    SendPanel* m_sendPanel = nullptr;
    QPointer<Form2> m_form2;
    CurrentPanel m_currentPanel = CurrentPanel::Send;
    bool m_loaded = false;
    WorkCanvas m_canvas; // the hidden picture box every picture and rendered text passes through
};
