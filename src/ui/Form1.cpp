/*
 * Builds the main window from named controls and switches its work area between five panels. Every
 * control gets an object name, and code here, in start-up and in SendPanel finds controls with
 * findChild by that name, so renaming a control in one place breaks lookups elsewhere. The
 * constructor creates the top bar and wires the serial link. It then builds the address frame,
 * lets SendPanel add the send frame and buttons, builds the other panels, and only then binds
 * input rules and mouse filters. showPanel keeps one frame visible and records m_currentPanel, and
 * closing the window saves the send mode and quits.
 */
#include "ui/Form1.h"

#include "common/ProgramDirs.h"
#include "ui/Controls.h"
#include "ui/Form2.h"
#include "ui/FormLists.h"
#include "ui/InputRules.h"
#include "ui/SendPanel.h"
#include "ui/TopBar.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace {

// One work panel: its CurrentPanel value, the object name of its frame, and the object name of the
// button whose click calls showPanel for it.
struct PanelInfo
{
    CurrentPanel panel;
    const char* frame;
    const char* button;
};

// The work panels, their frames and the (hidden) buttons that open them.
constexpr PanelInfo kPanels[] = {
    {CurrentPanel::Send, "Frame4", "Command32"},
    {CurrentPanel::ScrollParameters, "Frame15", "Command5"},
    {CurrentPanel::StaticContent, "Frame12", "Command26"},
    {CurrentPanel::ShortcutEditor, "Frame14", "Command43"},
    {CurrentPanel::MessageEditor, "Frame10", "Command15"},
};

// The window width in twips, converted by Twips::toPx; setWindowHeight and the menu frame reuse
// it, so a height change never alters the width.
constexpr int kFormWidth = 9600;

} // namespace

Form1::Form1(Form1Services services)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(services), m_link(services.ports, services.prompter, services.clock)
{
    setObjectName(QStringLiteral("Form1"));
    setMouseTracking(true);
    setFixedSize(Twips::toPx(kFormWidth), Twips::toPx(5800));

    m_topBar = new TopBar(this, m_link, services.dirs, services.prompter);
    // The link gets an event pump that runs pending Qt events whenever the link calls it.
    m_link.setEventPump([] { QCoreApplication::processEvents(); });
    // When the link reports its port missing, the top bar's port list is set back to entry 0.
    m_link.setPortMissingHandler([this] { Controls::choose(m_topBar->portList(), 0); });

    buildAddressFrame();
    // SendPanel adds Frame4, the send buttons and the fields Text18, Text19, Text21, Text10,
    // Text11 and Text13 to this window; its two callbacks read the address frame only when a send
    // runs.
    m_sendPanel = new SendPanel(this, SendPanelServices{services.prompter, m_link, services.clock, services.dirs,
                                                        m_canvas, [this] { return resolveAddress(); },
                                                        [this] { return control<QLineEdit>(QStringLiteral("Text1"))->text(); }});
    // Must come before the input-rule loop: Text12, Text22, Text9 and Text23 are created here, and
    // control returns null for any name not yet created.
    buildPanels();

    // Every numeric field checks its text on each change.
    for (const char* name : {"Text1", "Text18", "Text19", "Text21", "Text12", "Text22", "Text9", "Text23"})
        bindInputRule(control<QLineEdit>(QLatin1String(name)), services.prompter);

    // Mouse moves over these frames reach eventFilter, which folds the top bar's selectors away; a
    // frame that is not found is skipped.
    for (const char* name : {"Frame2", "Frame4", "Frame6"})
        if (auto* frame = control<QWidget>(QLatin1String(name)))
            frame->installEventFilter(this);
}

Form1::~Form1()
{
    // m_form2 is a QPointer, so it reads null once the Form2 has been destroyed elsewhere, and
    // only a live window is deleted here.
    if (m_form2)
        delete m_form2;
}

Form2* Form1::form2() const
{
    return m_form2;
}

void Form1::buildAddressFrame()
{
    using namespace Controls;
    // The frame stays hidden and only its values are read: broadcast is checked by default, and
    // Text1 holds the specific address, starting at "0".
    auto* frame2 = Controls::frame(this, QStringLiteral("Frame2"), QString(), 120, 785, 6000, 330);
    option(frame2, QStringLiteral("Option2(0)"), QStringLiteral("按广播"), 60, 30, 1100, 270)->setChecked(true);
    option(frame2, QStringLiteral("Option2(1)"), QStringLiteral("按指定地址"), 1200, 30, 1400, 270);
    field(frame2, QStringLiteral("Text1"), QStringLiteral("0"), 2620, 20, 600, 285);
    option(frame2, QStringLiteral("Option2(2)"), QStringLiteral("按地址队列"), 3400, 30, 1500, 270);
    frame2->hide();
}

std::optional<AddressTarget> Form1::resolveAddress()
{
    // Queue is the fallback, so it applies when Option2(2) is checked and also when no option is.
    AddressMode mode = AddressMode::Queue;
    if (control<QRadioButton>(QStringLiteral("Option2(0)"))->isChecked())
        mode = AddressMode::Broadcast;
    else if (control<QRadioButton>(QStringLiteral("Option2(1)"))->isChecked())
        mode = AddressMode::Specific;
    // The address book comes with its panel; until then the queue is empty.
    return ResolveAddress(mode, control<QLineEdit>(QStringLiteral("Text1"))->text(), {}, m_services.prompter);
}

void Form1::buildPanels()
{
    using namespace Controls;
    Controls::frame(this, QStringLiteral("Frame15"), QStringLiteral("滚动参数设置"), 120, 1260, 9255, 2430)->hide();
    buildStaticPanel();
    buildShortcutPanel();
    buildMessagePanel();
    // The address book sits below the send panel, beyond the window's height.
    auto* book = Controls::frame(this, QStringLiteral("Frame13"), QString(), 120, 4035, 9255, 2775);
    button(book, QStringLiteral("Command28"), QStringLiteral("扫描连接的设备"), 7200, 300, 1900, 495);
    buildMenuPanel();
    buildHiddenFrames();

    // All five panel buttons are hidden. They must exist before the loop below, which looks each
    // one up by name and connects its click to showPanel.
    button(this, QStringLiteral("Command43"), QStringLiteral("编辑组合滚动快捷"), 8280, 840, 1815, 495)->hide();
    button(this, QStringLiteral("Command26"), QStringLiteral("编辑静止图文及台标"), 8280, 840, 1935, 495)->hide();
    auto* sendButton = button(this, QStringLiteral("Command32"), QStringLiteral("字幕发送界面"), 9120, 840, 1335, 495);
    sendButton->hide();
    // Disabled from the start, matching m_currentPanel's initial value Send, because showPanel
    // disables the button of the panel on show.
    sendButton->setEnabled(false);
    button(this, QStringLiteral("Command15"), QStringLiteral("编辑滚动图文短信"), 9120, 840, 1695, 495)->hide();
    button(this, QStringLiteral("Command5"), QStringLiteral("设置滚动参数"), 9960, 840, 1335, 495)->hide();
    for (const PanelInfo& info : kPanels) {
        const CurrentPanel panel = info.panel;
        connect(control<QPushButton>(QLatin1String(info.button)), &QPushButton::clicked, this,
                [this, panel] { showPanel(panel); });
    }
    // The font library download lies beyond the window's width.
    button(this, QStringLiteral("Command18"), QStringLiteral("下载字库"), 12000, 840, 1200, 495);
}

void Form1::buildStaticPanel()
{
    using namespace Controls;
    auto* panel = Controls::frame(this, QStringLiteral("Frame12"), QStringLiteral("图形、文字编辑下载"), 120, 1260,
                                  9255, 3980);
    auto* editor = Controls::editor(panel, QStringLiteral("RichTextBox4"), 120, 300, 5000, 1350);
    auto* clear = clickLabel(panel, QStringLiteral("Label15"), QStringLiteral("<< 清除"), 5200, 300, 900, 255);
    // The "<< 清除" label empties the static editor directly.
    connect(clear, &ClickLabel::clicked, editor, &QPlainTextEdit::clear);
    list(panel, QStringLiteral("Combo16"), {}, 6300, 300, 2800);
    field(panel, QStringLiteral("Text12"), QStringLiteral("48"), 6300, 700, 600, 300);
    list(panel, QStringLiteral("Combo4"), FormLists::numbers(0, 16), 7000, 700, 700);
    list(panel, QStringLiteral("Combo15"), {}, 7800, 700, 1300);
    list(panel, QStringLiteral("Combo17"), {}, 6300, 1100, 1300);
    check(panel, QStringLiteral("Check4"), QStringLiteral("粗体"), 7800, 1100, 900, 300);
    list(panel, QStringLiteral("Combo13"), FormLists::backgrounds(), 120, 1800, 2000);
    list(panel, QStringLiteral("Combo27"), FormLists::pictureBrightness(), 2200, 1800, 1500);
    // Combo14 stays hidden; load still selects its index 0.
    list(panel, QStringLiteral("Combo14"), FormLists::savePositions(), 3800, 1800, 1500)->hide();
    field(panel, QStringLiteral("Text22"), QStringLiteral("8"), 120, 2300, 700, 300);
    field(panel, QStringLiteral("Text9"), QStringLiteral("80"), 900, 2300, 700, 300);
    field(panel, QStringLiteral("Text23"), QStringLiteral("0"), 1700, 2300, 700, 300);
    panel->hide();
}

void Form1::buildShortcutPanel()
{
    using namespace Controls;
    auto* panel = Controls::frame(this, QStringLiteral("Frame14"), QStringLiteral("编辑组合滚动快捷"), 120, 1260,
                                  9255, 2630);
    list(panel, QStringLiteral("Combo18"), FormLists::characterSizes(), 120, 300, 900);
    list(panel, QStringLiteral("Combo19"), FormLists::numbers(1, 16), 1100, 300, 700);
    button(panel, QStringLiteral("Command39(0)"), QStringLiteral("插入字符"), 1900, 300, 1200, 375);
    button(panel, QStringLiteral("Command39(1)"), QStringLiteral("插入图文短信"), 3200, 300, 1500, 375);
    panel->hide();
}

void Form1::buildMessagePanel()
{
    using namespace Controls;
    auto* panel = Controls::frame(this, QStringLiteral("Frame10"), QStringLiteral("编辑滚动图文短信"), 120, 1260,
                                  9255, 2430);
    // The short message editor keeps each message line whole: its lines are what gets rendered.
    Controls::editor(panel, QStringLiteral("Text7"), 120, 360, 6755, 1230)->setLineWrapMode(QPlainTextEdit::NoWrap);
    label(panel, QStringLiteral("Label13"), QStringLiteral("字体"), 6975, 560, 400, 255);
    list(panel, QStringLiteral("Combo11"), {}, 7375, 560, 1800);
    list(panel, QStringLiteral("Combo10(0)"), FormLists::characterSizes(), 120, 2060, 1100);
    // load picks index 10 in both Combo10(1) and Combo10(2); chooseModel enables them only for the
    // first model.
    list(panel, QStringLiteral("Combo10(1)"), FormLists::numbers(-10, 10), 1320, 2060, 1500);
    list(panel, QStringLiteral("Combo10(2)"), FormLists::numbers(1, 30), 2920, 2060, 1100);
    list(panel, QStringLiteral("Combo10(3)"), FormLists::numbers(1, 30), 4120, 2060, 800);
    label(panel, QStringLiteral("Label6"), QStringLiteral("地址说明"), 5020, 1840, 900, 255);
    panel->hide();
}

void Form1::buildMenuPanel()
{
    using namespace Controls;
    // The menu spans the full form width at top 7210, below the window's normal 5800 height;
    // ArrangeMainWindow recomputes that top from the address book.
    auto* menu = Controls::frame(this, QStringLiteral("Frame1"), QString(), 0, 7210, kFormWidth, 2400);
    menu->setFlat(true);
    list(menu, QStringLiteral("Combo20"), {}, 2500, 300, 2800)->hide();
    menu->hide();
    clickLabel(this, QStringLiteral("Label8"), QStringLiteral("其它功能"), 120, 6960, 1200, 255);
    label(this, QStringLiteral("Label19"), QStringLiteral("下面最后一次操作"), 3000, 6960, 2400, 255);
    clickLabel(this, QStringLiteral("Label2(20)"), QStringLiteral("使用帮助"), 7000, 6960, 1200, 255);
}

void Form1::buildHiddenFrames()
{
    using namespace Controls;
    Controls::frame(this, QStringLiteral("Frame6"), QString(), 120, 1020, 9255, 2415)->hide();
    auto* model = Controls::frame(this, QStringLiteral("Frame11"), QStringLiteral("产品型号"), 120, 4000, 3600, 400);
    option(model, QStringLiteral("Option4(0)"), QStringLiteral("Type-A"), 60, 100, 1100, 270);
    // Type-B, index 1, is the model until restoreSavedSettings reads xinghao.txt.
    option(model, QStringLiteral("Option4(1)"), QStringLiteral("Type-B"), 1200, 100, 1100, 270)->setChecked(true);
    option(model, QStringLiteral("Option4(2)"), QStringLiteral("Type-C"), 2400, 100, 1100, 270);
    model->hide();
    // Each model option passes its own index to chooseModel, which also saves it, so a click is
    // remembered for the next start.
    for (int i = 0; i < 3; ++i)
        connect(control<QRadioButton>(QStringLiteral("Option4(%1)").arg(i)), &QRadioButton::clicked, this,
                [this, i] { chooseModel(i); });
    Controls::frame(this, QStringLiteral("Frame8"), QString(), 120, 4000, 3000, 400)->hide();
    Controls::frame(this, QStringLiteral("Frame5"), QString(), 120, 4000, 3000, 400)->hide();
}

void Form1::chooseModel(int index)
{
    // Only the first model can shift and zoom short-message text.
    const bool adjustable = index == 0;
    for (const char* name : {"Combo10(1)", "Combo10(2)", "Label6"})
        control<QWidget>(QLatin1String(name))->setEnabled(adjustable);
    // The index is stored as text; restoreSavedSettings maps it back to an option.
    m_services.dirs.saveText(QStringLiteral("xinghao.txt"), QString::number(index));
}

void Form1::showPanel(CurrentPanel panel)
{
    // Each panel's button is enabled unless its panel is the one being shown, and only that
    // panel's frame stays visible, so the current panel cannot be opened twice.
    for (const PanelInfo& info : kPanels) {
        control<QWidget>(QLatin1String(info.button))->setEnabled(info.panel != panel);
        control<QWidget>(QLatin1String(info.frame))->setVisible(info.panel == panel);
    }
    m_currentPanel = panel;
    const auto hideNamed = [this](std::initializer_list<const char*> names) {
        for (const char* name : names)
            control<QWidget>(QLatin1String(name))->hide();
    };
    const auto place = [this](const char* frame, int height) {
        Controls::place(control<QWidget>(QLatin1String(frame)), 120, 1260, 9255, height);
    };

    switch (panel) {
    case CurrentPanel::Send:
        // Text7 is the message editor inside Frame10. It is hidden when leaving for the send panel
        // and shown again only by the MessageEditor case.
        hideNamed({"Text7"});
        m_sendPanel->modeList()->setEnabled(true);
        // Re-running ModeChange with the current index shows the send frame, buttons and record
        // fields that the other panels hid, and reapplies the mode's controls.
        m_sendPanel->ModeChange(m_sendPanel->modeList()->currentIndex());
        QCoreApplication::processEvents();
        break;
    case CurrentPanel::ScrollParameters:
        place("Frame15", 2430);
        break;
    case CurrentPanel::StaticContent: {
        // The static panel also hides the address book Frame13, which this 3980-high frame reaches
        // over, from top 1260.
        hideNamed({"Text10", "Text11", "Command25(0)", "Command25(1)", "Frame13"});
        place("Frame12", 3980);
        Controls::move(m_topBar->statusFrame(), 100, 20);
        auto* staticEditor = control<QPlainTextEdit>(QStringLiteral("RichTextBox4"));
        auto* holder = control<QTextEdit>(QStringLiteral("Text13"));
        // The holder takes the static editor's width before receiving its text, so both wrap lines
        // alike; the same text becomes the send panel's horizontal text.
        Controls::setHolderWidth(holder, staticEditor->width());
        const QString text = Controls::editorText(staticEditor);
        Controls::setEditorText(holder, text);
        m_sendPanel->setHorizontalText(text);
        break;
    }
    case CurrentPanel::ShortcutEditor:
        // The shortcut and message panels hide the send buttons and record fields but leave the
        // address book as it is.
        hideNamed({"Text10", "Text11", "Command25(0)", "Command25(1)"});
        place("Frame14", 2630);
        break;
    case CurrentPanel::MessageEditor:
        hideNamed({"Text10", "Text11", "Command25(0)", "Command25(1)"});
        place("Frame10", 2430);
        control<QWidget>(QStringLiteral("Text7"))->show();
        break;
    }
}

void Form1::ArrangeMainWindow()
{
    // The taller 9900 height lasts while the book and menu are arranged; load sets 5800
    // afterwards.
    setWindowHeight(9900);
    auto* send = m_sendPanel->frame();
    auto* book = control<QWidget>(QStringLiteral("Frame13"));
    // Example: with the send frame at top 1020 and 2415 high, the book lands at 1020 + 2415 + 600
    // = 4035 and the menu at 4035 + 2775 + 400 = 7210, the same tops the build steps used.
    Controls::move(book, Controls::left(send), Controls::top(send) + Controls::height(send) + 600);
    auto* menu = control<QWidget>(QStringLiteral("Frame1"));
    Controls::place(menu, 0, Controls::top(book) + Controls::height(book) + 400, kFormWidth, Controls::height(menu));
    showPanel(CurrentPanel::StaticContent);
}

void Form1::HideSelectors()
{
    m_topBar->hideSelectors();
}

void Form1::setWindowHeight(int twips)
{
    setFixedSize(Twips::toPx(kFormWidth), Twips::toPx(twips));
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        // Any mouse move over a watched frame folds the top bar selectors. Over the send frame it
        // also closes an open mode list, and the event still passes on.
        HideSelectors();
        if (watched == m_sendPanel->frame() && m_sendPanel->modeList()->isVisible())
            m_sendPanel->modeList()->hide();
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // m_loaded is set only at the end of load, so resizes caused by setFixedSize during
    // construction and start-up skip this refresh.
    if (!m_loaded)
        return;
    // The width is fixed by setFixedSize; what remains is to refresh the send panel.
    m_sendPanel->showModeCaption();
    m_sendPanel->editor()->show();
    QCoreApplication::processEvents();
    m_sendPanel->SendPanelLayout();
    QCoreApplication::processEvents();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Saving first lets the next load restore the mode from end_fs_mode.txt.
    saveSendMode();
    if (m_form2)
        m_form2->close();
    event->accept();
    // quit ends the application's event loop, not only this window.
    QApplication::quit();
}

void Form1::saveSendMode()
{
    // Stores the mode list's index as a whole number; load accepts it back only from 0 to
    // kSendModeCount - 1.
    m_services.dirs.saveText(QStringLiteral("end_fs_mode.txt"), QString::number(m_sendPanel->modeList()->currentIndex()));
}
