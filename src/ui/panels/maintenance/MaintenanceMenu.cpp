/*
 * Builds a maintenance menu on a form. It is a hidden frame of four coloured groups, each with
 * five clickable labels, plus a bottom bar with a toggle, a last-operation label and a help label.
 * kItems gives each label's index and action. itemClicked looks the index up and acts in one of
 * three ways: it opens a dialog or a list, asks the window through a signal, or builds a
 * LineCommand that the context's command guard runs on the serial line. An event filter on the
 * frame, the groups and the labels drives a red hover highlight. toggle and fold show and hide the
 * frame and the bar's parts together.
 */
#include "ui/panels/maintenance/MaintenanceMenu.h"

#include "common/Prompter.h"
#include "device/AddressWrite.h"
#include "device/CaptionReport.h"
#include "device/Maintenance.h"
#include "engine/LineSession.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"
#include "ui/shell/AddressSource.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FormLists.h"
#include "ui/widgets/Shapes.h"
#include "ui/widgets/Twips.h"
#include "ui/windows/Form2.h"
#include "ui/windows/HelpViewer.h"
#include "ui/windows/SecondaryWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Sizes in the units Controls places widgets in; the frame's width is split into four equal group
// columns.
constexpr int kFormWidth = 9600;
constexpr int kGroupWidth = 2385;
constexpr int kMenuHeight = 2300;
// Slot of the help label in m_items, after the menu items' indices 0 to 19.
constexpr int kHelpItem = 20;
const QColor kMenuColour(192, 192, 255);
const QColor kBackdropBorder(255, 128, 0);
const QColor kHighlight(255, 0, 0);

// What a click on an item does; itemClicked dispatches on it.
enum class Action {
    AddressDialog,
    BaudList,
    PortList,
    ReadParameters,
    EraseStartup,
    DisplayItems,
    Report,
    CaptionOff,
    CaptionOn,
    Restart,
    Switch,
};

// One clickable item. index both names the label "Label2(index)" and is its slot in m_items. code
// is read only for Action::Switch.
struct MenuItem
{
    int index; // of Label2
    const char16_t* caption;
    Action action;
    DisplaySwitch code = DisplaySwitch::CancelInterval;
};

// By group, top to bottom.
constexpr MenuItem kItems[4][5] = {
    {{10, u"⒈ 修改设备地址", Action::AddressDialog},
     {5, u"⒉ 修改波特率", Action::BaudList},
     {6, u"⒊ 串口选择", Action::PortList},
     {7, u"⒋ 读出设备参数", Action::ReadParameters},
     {9, u"⒌ 删除开机显示", Action::EraseStartup}},
    {{11, u"⒍ 设置字幕显示项目", Action::DisplayItems},
     {8, u"⒎ 指定设备当前字幕信息", Action::Report},
     {2, u"⒏ 关闭字幕", Action::CaptionOff},
     {3, u"⒐ 恢复字幕", Action::CaptionOn},
     {4, u"⒑ 设备重启", Action::Restart}},
    {{0, u"⒒ 取消间歇滚动", Action::Switch, DisplaySwitch::CancelInterval},
     {1, u"⒓ 恢复间歇滚动", Action::Switch, DisplaySwitch::ScrollAndIntervalOn},
     {12, u"⒔ 关闭静止图文", Action::Switch, DisplaySwitch::StaticOff},
     {13, u"⒕ 打开静止图文", Action::Switch, DisplaySwitch::StaticOn},
     {14, u"⒖ 打开滚动", Action::Switch, DisplaySwitch::ScrollOn}},
    {{15, u"⒗ 关闭台标/角标", Action::Switch, DisplaySwitch::LogoOff},
     {16, u"⒘ 打开台标/角标", Action::Switch, DisplaySwitch::LogoOn},
     {17, u"⒙ 关滚动及其间歇功能", Action::Switch, DisplaySwitch::ScrollAndIntervalOff},
     {18, u"⒚ 开滚动及其间歇功能", Action::Switch, DisplaySwitch::ScrollAndIntervalOn},
     {19, u"⒛ 不停滚动", Action::Switch, DisplaySwitch::EndlessScroll}},
};

// One backdrop fill per group, in the order of kItems' groups.
const QColor kGroupFills[4] = {QColor(255, 255, 192), QColor(255, 192, 255), QColor(192, 255, 192),
                               QColor(128, 255, 255)};

// Label tops within a group for rows 0 to 4, 360 apart.
constexpr int kItemTops[5] = {360, 720, 1080, 1440, 1800};

// Linear search of all twenty entries. It returns nullptr for the help index 20, so itemClicked
// handles help before calling it.
const MenuItem* findItem(int index)
{
    for (const auto& group : kItems) {
        for (const MenuItem& item : group) {
            if (item.index == index)
                return &item;
        }
    }
    return nullptr;
}

void paintBackground(QGroupBox* box, QColor colour)
{
    // No border and no title space: the groups lie flush in the menu's colour.
    box->setStyleSheet(QStringLiteral("QGroupBox { border: none; margin: 0px; padding: 0px; background-color: %1; }")
                           .arg(colour.name()));
}

void setTextColour(QLabel* label, QColor colour)
{
    // Under the groups' style sheet a palette of its own is not drawn; a rule of the label is.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The application's normal button text colour, used for unhighlighted labels.
QColor buttonText()
{
    return QApplication::palette().color(QPalette::ButtonText);
}

} // namespace

MaintenanceMenu::MaintenanceMenu(QWidget* form, PanelContext& context) : QObject(form), m_context(context)
{
    using namespace Controls;
    m_frame = Controls::frame(form, QStringLiteral("Frame1"), QString(), 0, 7210, kFormWidth, kMenuHeight);
    paintBackground(m_frame, kMenuColour);
    // Watched so that a mouse move over the frame's background clears the highlight.
    m_frame->installEventFilter(this);

    for (int g = 0; g < 4; ++g) {
        // Group g starts at g * 2400 (9600 / 4) and is 2385 wide, leaving 15 between neighbours.
        QGroupBox* group = Controls::frame(m_frame, QStringLiteral("Frame3(%1)").arg(g), QString(),
                                           g * (kFormWidth / 4), 10, kGroupWidth, kMenuHeight - 20);
        paintBackground(group, kMenuColour);
        group->installEventFilter(this);
        auto* backdrop = new RoundedShape(group, QStringLiteral("Shape1(%1)").arg(g), kGroupFills[g], kBackdropBorder);
        place(backdrop, 90, 180, 2200, 2000);
        // Kept so showDisplayItems can place its list against the second group.
        m_groups[size_t(g)] = group;
        for (int row = 0; row < 5; ++row) {
            const MenuItem& entry = kItems[g][row];
            ClickLabel* item = clickLabel(group, QStringLiteral("Label2(%1)").arg(entry.index),
                                          QString::fromUtf16(entry.caption), 180, kItemTops[row], 2100, 255);
            setTextColour(item, buttonText());
            item->setMouseTracking(true);
            item->installEventFilter(this);
            // Stored by the entry's index, not by grid position, so itemPlace and itemClicked find
            // a label by its number.
            m_items[size_t(entry.index)] = item;
            connect(item, &ClickLabel::clicked, this, [this, index = entry.index] { itemClicked(index); });
            // Items that put something on the line wait, greyed, while the line is busy.
            const bool onTheLine = entry.action != Action::BaudList && entry.action != Action::PortList &&
                                   entry.action != Action::DisplayItems;
            if (onTheLine)
                m_context.guard.addCommandControl(item);
        }
    }

    // The display-items list stays hidden and disabled until showDisplayItems opens it beside its
    // item.
    m_displayItems = list(m_frame, QStringLiteral("Combo20"), {}, 2500, 300, 2800);
    m_displayItems->hide();
    m_displayItems->setEnabled(false);
    connect(m_displayItems, &QComboBox::activated, this, &MaintenanceMenu::displayItemChosen);
    // The menu starts folded; the bottom bar's toggle opens it.
    m_frame->hide();

    buildBottomBar(form);
}

void MaintenanceMenu::buildBottomBar(QWidget* form)
{
    using namespace Controls;
    // The toggle's caption flips in toggle().
    m_toggle = clickLabel(form, QStringLiteral("Label8"), QStringLiteral("其它功能"), 120, 6960, 1300, 255);
    QFont bold = m_toggle->font();
    bold.setBold(true);
    m_toggle->setFont(bold);
    connect(m_toggle, &ClickLabel::clicked, this, &MaintenanceMenu::toggle);

    m_lastOperationBackdrop =
        new RoundedShape(form, QStringLiteral("Shape4"), QColor(255, 255, 224), QColor(128, 128, 128));
    place(m_lastOperationBackdrop, 2900, 6900, 2600, 375);
    m_lastOperation = label(form, QStringLiteral("Label19"), QStringLiteral("下面最后一次操作"), 3000, 6960, 2400, 255);
    m_lastOperation->setAlignment(Qt::AlignCenter);

    m_helpBackdrop = new RoundedShape(form, QStringLiteral("Shape3"), Qt::white, QColor(128, 128, 128));
    place(m_helpBackdrop, 7000, 6900, 1400, 375);
    ClickLabel* help = clickLabel(form, QStringLiteral("Label2(20)"), QStringLiteral("使用帮助"), 7100, 6960, 1200, 255);
    help->setAlignment(Qt::AlignCenter);
    setTextColour(help, buttonText());
    help->setMouseTracking(true);
    help->installEventFilter(this);
    m_items[kHelpItem] = help;
    connect(help, &ClickLabel::clicked, this, [this] { itemClicked(kHelpItem); });

    m_line5 = new LineShape(form, QStringLiteral("Line5"), QColor(128, 128, 128));
    m_line6 = new LineShape(form, QStringLiteral("Line6"), QColor(128, 128, 128));
    // Line6 runs from the toggle's right edge to the last-operation backdrop's left edge, at
    // height 7085.
    m_line6->stretch(left(m_toggle) + width(m_toggle), left(m_lastOperationBackdrop), 7085);
    // Raised above the two line shapes created after them.
    for (QWidget* w : std::initializer_list<QWidget*>{m_lastOperation, help})
        w->raise();
}

// Hides the frame and the bar's parts shown by toggle, joins the two backdrops with Line5 and
// refills the display-items list from FormLists, with its first entry chosen.
void MaintenanceMenu::initialise()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_frame, m_line5, m_line6, m_lastOperationBackdrop,
                                                      m_helpBackdrop, m_lastOperation, m_items[kHelpItem]})
        w->hide();
    // Line5 joins the last-operation backdrop to the help backdrop.
    m_line5->stretch(Controls::left(m_lastOperationBackdrop) + Controls::width(m_lastOperationBackdrop),
                     Controls::left(m_helpBackdrop), 7085);
    m_displayItems->clear();
    m_displayItems->addItems(FormLists::displayItems());
    m_displayItems->setCurrentIndex(0);
}

// Returns an item's top-left, in the units Controls and the list signals use, converted from
// pixels by Twips.
QPoint MaintenanceMenu::itemPlace(int index) const
{
    // On the page the lists are placed on, which may be scrolled within the window.
    const QWidget* item = m_items[size_t(index)];
    const QPoint at = item->mapTo(m_frame->parentWidget(), QPoint(0, 0));
    return {Twips::fromPx(at.x()), Twips::fromPx(at.y())};
}

// open is read before anything changes, so every part is set to the opposite of the frame's
// current state.
void MaintenanceMenu::toggle()
{
    const bool open = !m_frame->isHidden();
    // Any caption other than "隐藏其他功能" becomes it, so the first click from the initial caption
    // shows "隐藏其他功能".
    m_toggle->setText(m_toggle->text() == QStringLiteral("隐藏其他功能") ? QStringLiteral("其他功能")
                                                                        : QStringLiteral("隐藏其他功能"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_frame, m_line5, m_line6, m_lastOperationBackdrop,
                                                      m_helpBackdrop, m_lastOperation, m_items[kHelpItem]})
        w->setVisible(!open);
    // Emits the new state: true when the menu has just been shown.
    emit unfolded(!open);
}

// Only folds; an already folded menu is left alone.
void MaintenanceMenu::fold()
{
    if (isUnfolded())
        toggle();
}

// Lays out the bottom bar along a new top. Backdrops sit 60 above the text, and the lines run at
// top + 125; a top of 6960 gives 7085, the height buildBottomBar used.
void MaintenanceMenu::placeBottomBar(int top, int helpLeft)
{
    using namespace Controls;
    move(m_toggle, 120, top);
    place(m_lastOperationBackdrop, 2900, top - 60, 2600, 375);
    move(m_lastOperation, 3000, top);
    place(m_helpBackdrop, helpLeft - 100, top - 60, 1400, 375);
    move(m_items[kHelpItem], helpLeft, top);
    const int middle = top + 125;
    m_line6->stretch(left(m_toggle) + width(m_toggle), left(m_lastOperationBackdrop), middle);
    m_line5->stretch(left(m_lastOperationBackdrop) + width(m_lastOperationBackdrop), left(m_helpBackdrop), middle);
}

// Enter and mouse moves on a label highlight it. Mouse moves on any other watched widget, the
// frame and the groups, clear the highlight and ask for the selector lists to be hidden.
bool MaintenanceMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (auto* item = qobject_cast<ClickLabel*>(watched)) {
            highlight(item);
            // Taken here: a move the label ignored would reach the group and the window behind it,
            // which count as background and take the highlight off again.
            return event->type() == QEvent::MouseMove;
        } else if (event->type() == QEvent::MouseMove) {
            // The menu's background (the groups and their backdrops are part of it).
            clearHighlight();
            emit selectorsHideRequested();
        }
    }
    return QObject::eventFilter(watched, event);
}

// Sets the new label red before restoring the old one, processing pending events after each step.
// A repeat on the same label does nothing.
void MaintenanceMenu::highlight(ClickLabel* item)
{
    if (item == m_highlighted)
        return;
    setTextColour(item, kHighlight);
    QCoreApplication::processEvents();
    if (m_highlighted)
        setTextColour(m_highlighted, buttonText());
    QCoreApplication::processEvents();
    m_highlighted = item;
}

void MaintenanceMenu::clearHighlight()
{
    if (!m_highlighted)
        return;
    setTextColour(m_highlighted, buttonText());
    m_highlighted = nullptr;
}

void MaintenanceMenu::itemClicked(int index)
{
    // Shows the clicked label's text without its first character; "⒈ 修改设备地址" leaves " 修改设备地址".
    m_lastOperation->setText(m_items[size_t(index)]->text().mid(1));
    if (index == kHelpItem) {
        ShowHelp(m_context.windows, helpDirectory(m_context.dirs), otherFunctionsHelp());
        return;
    }
    const MenuItem* item = findItem(index);
    if (!item)
        return;
    // The command's name is the caption without the number and its space, so "⒏ 关闭字幕" gives
    // "关闭字幕".
    const QString what = QString::fromUtf16(item->caption).mid(2);
    const QPoint at = itemPlace(index);
    switch (item->action) {
    case Action::AddressDialog: m_context.windows.showAddressDialog(); break;
    // The lists are asked for just right of and above the item, at the item's place plus 150
    // across and less 70 down.
    case Action::BaudList: emit baudListRequested(at.x() + 150, at.y() - 70); break;
    case Action::PortList: emit portListRequested(at.x() + 150, at.y() - 70); break;
    case Action::ReadParameters: emit readParametersRequested(); break;
    case Action::EraseStartup: eraseStartupDisplay(); break;
    case Action::DisplayItems: showDisplayItems(index); break;
    case Action::Report: ShowCaptionInformation(); break;
    case Action::CaptionOff:
    case Action::CaptionOn: {
        const bool on = item->action == Action::CaptionOn;
        // Captured per click, so the command sends the switch chosen when it was queued.
        sendAddressed(what, [on](SerialLink& link, const AddressTarget& to) { return SendCaptionSwitch(link, to, on); });
        break;
    }
    case Action::Restart:
        sendAddressed(what, [](SerialLink& link, const AddressTarget& to) {
            return SendDeviceControl(link, to, DeviceControl::Restart);
        });
        break;
    case Action::Switch: {
        const DisplaySwitch code = item->code;
        sendAddressed(what, [code](SerialLink& link, const AddressTarget& to) { return SendDisplaySwitch(link, to, code); });
        break;
    }
    }
}

// Resolves the current address, refusing the command when none can be had, then queues one that
// sends through the given function. A send that returns true is recorded as Unconfirmed; one that
// returns false is recorded as Refused.
void MaintenanceMenu::sendAddressed(const QString& what,
                                    const std::function<bool(SerialLink&, const AddressTarget&)>& send)
{
    const std::optional<AddressTarget> to = m_context.addresses.resolve();
    if (!to)
        return m_context.guard.refused(what);
    LineCommand command = m_context.guard.command(what);
    command.target = targetText(*to);
    // The devices never confirm a display switch, a restart or an erasure.
    command.run = [send, to = *to](LineSession& session) {
        return session.result(send(session.link(), to) ? Outcome::Unconfirmed : Outcome::Refused);
    };
    m_context.guard.submit(std::move(command));
}

void MaintenanceMenu::eraseStartupDisplay()
{
    const QString what = QStringLiteral("删除开机显示");
    // Declining the confirmation is recorded as a refused command, not dropped silently.
    if (!m_context.prompter.confirm(QStringLiteral("这个操作将删除所有的开机显示信息，确定吗？")))
        return m_context.guard.refused(what);
    sendAddressed(what, [](SerialLink& link, const AddressTarget& to) {
        return SendDeviceControl(link, to, DeviceControl::EraseStartupDisplay);
    });
}

// Shows the display-items list over the second group, level with the clicked item, and opens its
// popup at once. The list becomes enabled here; displayItemChosen hides it again.
void MaintenanceMenu::showDisplayItems(int index)
{
    const QWidget* group = m_groups[1];
    const QWidget* item = m_items[size_t(index)];
    m_displayItems->setEnabled(true);
    Controls::move(m_displayItems, Controls::left(group) + 150,
                   Controls::top(group) + Controls::top(item) - 50);
    m_displayItems->show();
    m_displayItems->raise();
    m_displayItems->showPopup();
}

void MaintenanceMenu::displayItemChosen(int entry)
{
    // No command of the devices sets the display items as a whole (nor says whether a device keeps
    // them), so a choice is not sent. The operator is told which items do it, rather than being
    // left to believe the devices changed.
    m_displayItems->hide();
    const QString text = m_displayItems->itemText(entry).trimmed();
    // The cancel entry just closes the list without a message.
    if (text == QStringLiteral("取消退出"))
        return;
    m_context.prompter.inform(QStringLiteral("“%1”不能一次发送到设备，请用菜单⒏～⒛各项分别打开或关闭字幕、"
                                             "滚动、静止图文和台标。")
                                  .arg(text),
                              MsgIcon::Information);
}

// Reads one device's caption report and shows it in a text window. It always uses the
// specific-address field, whatever the address mode is.
void MaintenanceMenu::ShowCaptionInformation()
{
    const QString what = QStringLiteral("指定设备当前字幕信息");
    const QString addressText = m_context.addresses.specificAddress();
    // The same reading of the field as every command in "按指定地址" mode.
    const std::optional<AddressTarget> to = ResolveAddress(AddressMode::Specific, addressText, {}, m_context.prompter);
    if (!to)
        return m_context.guard.refused(what);
    // A report needs one device's reply, so the broadcast address is refused with a message.
    if (to->target == kBroadcast) {
        m_context.prompter.critical(QStringLiteral("这个操作不能为广播地址，只能指定特定设备，请修改指定地址码！"));
        return m_context.guard.refused(what, targetText(*to));
    }
    LineCommand command = m_context.guard.command(what);
    command.target = targetText(*to);
    // The run lambda executes later on the session. The window is opened through post and only if
    // the menu still exists.
    QPointer<MaintenanceMenu> self(this);
    command.run = [self, addressText, address = to->target](LineSession& session) {
        SerialLink& link = session.link();
        const auto reply = RequestCaptionReport(link, session.prompter(), address, [&](int blockBytes) {
            // A long stored text takes seconds on the line; say so, count it in and let it be stopped.
            if (link.msOnLine(blockBytes) < 1000)
                return;
            session.showProgress(QStringLiteral("正在读取字幕信息，请稍候..."));
            session.followTransfer([&link, blockBytes](const TransferEstimate&) {
                return QStringLiteral("已收到 %1 / %2 字节").arg(link.replySeen()).arg(blockBytes);
            });
        });
        session.hideProgress();
        // A stopped transfer is recorded as Cancelled; any other missing reply is recorded as
        // ReplyError.
        if (!reply)
            return session.result(link.cancelled() ? Outcome::Cancelled : Outcome::ReplyError);
        const std::optional<QString> text = FormatCaptionReport(addressText, reply->header, reply->block);
        // The window opens only when the report could be formatted; the command is recorded as
        // Confirmed either way.
        if (text) {
            session.post([self, text = *text] {
                if (self)
                    self->m_context.windows.showText(QStringLiteral("字幕信息"), text, QSize(8300, 8600),
                                                     QSize(8600, 9500));
            });
        }
        return session.result(Outcome::Confirmed);
    };
    m_context.guard.submit(std::move(command));
}

// Writes a new address, given as text, to the single connected device by broadcast. On success it
// makes that address the specific address.
void MaintenanceMenu::WriteDeviceAddress(const QString& text)
{
    const QString what = QStringLiteral("写入设备地址");
    // While the guard is busy nothing is recorded and the dialog stays open.
    if (m_context.guard.busy())
        return; // another command is talking to the port; the dialog stays for another try
    const NewAddress address = checkNewAddress(text);
    // An invalid address shows the checker's message, records a refusal and closes the dialog.
    if (!address.address) {
        m_context.prompter.critical(address.message, QStringLiteral("错误"));
        m_context.guard.refused(what);
        m_context.windows.unload();
        return;
    }
    // Yes is the default answer; any other answer records a refusal and closes the dialog.
    const MessageRequest oneDevice{QStringLiteral("向设备写入地址码时不能有多台设备连接\r\n\r\n确认只有单台设备连接吗？"),
                                   QStringLiteral("向设备写入地址码"), MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes};
    if (m_context.prompter.message(oneDevice) != MsgAnswer::Yes) {
        m_context.guard.refused(what);
        m_context.windows.unload();
        return;
    }
    m_context.windows.unload();
    LineCommand command = m_context.guard.command(what);
    // Sent to every device, so the question above stands for the one-device rule.
    command.target = QStringLiteral("广播");
    command.run = [value = quint8(*address.address)](LineSession& session) {
        return session.result(::WriteDeviceAddress(session.link(), value) ? Outcome::Unconfirmed : Outcome::Refused);
    };
    QPointer<MaintenanceMenu> self(this);
    // The callback runs with the command's report. Only an outcome that went out on the line
    // updates the specific address, and only while the menu still exists.
    m_context.guard.submit(std::move(command), [self, text](const CommandReport& report) {
        // The device at its new address is the one the next "按指定地址" command should reach.
        if (self && wentOut(report.result.outcome))
            self->m_context.addresses.setSpecificAddress(text);
    });
}

// Unfolded means the frame is showing, the same test toggle uses.
bool MaintenanceMenu::isUnfolded() const
{
    return !m_frame->isHidden();
}
