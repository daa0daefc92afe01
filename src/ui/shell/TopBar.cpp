/*
 * Builds the window's top row: a read-only status box naming the port and rate, and buttons for
 * the port, the rate, reading device parameters, captions off and on, and help. The port, rate and
 * spare lists stay hidden and pop up under their buttons. Choosing a port or rate, reading
 * parameters and switching captions become line commands submitted through the context's guard.
 * Their callbacks and posted steps come back to adoptPort and baudChanged, which update the shared
 * LineChoice, the status box and COM.TXT or BTL.TXT. While m_restoring is set, choices are taken
 * over without sending anything.
 */
#include "ui/shell/TopBar.h"

#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "device/Maintenance.h"
#include "device/ParameterRead.h"
#include "link/BaudCode.h"
#include "link/CommErrorTable.h"
#include "link/CommandFrame.h"
#include "link/PortDescription.h"
#include "link/PortMap.h"
#include "engine/LineChoice.h"
#include "engine/LineSession.h"
#include "link/SerialLink.h"
#include "ui/shell/AddressSource.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FormLists.h"
#include "ui/widgets/PortListView.h"
#include "ui/widgets/Twips.h"
#include "ui/windows/SecondaryWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// Entry 8 of the baud list is never taken as a rate by chooseBaud.
constexpr int kExitEntry = 8;
} // namespace

TopBar::TopBar(QWidget* form, PanelContext& context) : QObject(form), m_context(context)
{
    using namespace Controls;
    m_frame9 = new QFrame(form);
    m_frame9->setObjectName(QStringLiteral("Frame9"));
    m_frame9->setFrameShape(QFrame::NoFrame);
    place(m_frame9, 100, 20, 2500, 760);
    m_status = editor(m_frame9, QStringLiteral("RichTextBox3"), 0, 0, 2500, 760);
    m_status->setReadOnly(true);
    m_status->setFocusPolicy(Qt::NoFocus);
    m_status->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_portButton = button(form, QStringLiteral("Command10"), QStringLiteral("串口选择"), 2700, 160, 1080, 495);
    m_baudButton = button(form, QStringLiteral("Command12"), QStringLiteral("波特率选择"), 3840, 160, 1200, 495);
    m_readParameters =
        button(form, QStringLiteral("Command14"), QStringLiteral("读设备参数"), 5100, 160, 1200, 495);
    auto* captionOff = button(form, QStringLiteral("Command11(0)"), QStringLiteral("关闭字幕"), 6360, 160, 1080, 495);
    auto* captionOn = button(form, QStringLiteral("Command11(1)"), QStringLiteral("打开字幕"), 7500, 160, 1080, 495);
    m_help = button(form, QStringLiteral("Command4"), QStringLiteral("帮助"), 8640, 160, 800, 495);
    m_portButton->setToolTip(QStringLiteral("选择或关闭串口"));

    m_portList = list(form, QStringLiteral("Combo1"), FormLists::ports(), 2700, 475, 1080);
    m_portList->setToolTip(QStringLiteral("选择或关闭串口"));
    PortListView::install(m_portList);
    m_baudList = list(form, QStringLiteral("Combo2"), FormLists::baudRates(), 3840, 475, 1200);
    m_spareList = list(form, QStringLiteral("Combo3"), {}, 5100, 475, 1200);
    // The lists are raised above the buttons whose area they overlap: the buttons reach from 160
    // to 655 twips, and the lists start at 475.
    for (QComboBox* l : {m_portList, m_baudList, m_spareList}) {
        l->hide();
        l->raise();
    }

    connect(m_portButton, &QPushButton::clicked, this, [this] { popUp(m_portList, m_portButton); });
    connect(m_baudButton, &QPushButton::clicked, this, [this] { popUp(m_baudList, m_baudButton); });
    connect(m_portList, &QComboBox::activated, this, &TopBar::choosePort);
    connect(m_baudList, &QComboBox::activated, this, &TopBar::chooseBaud);
    connect(captionOff, &QPushButton::clicked, this, [this] { captionToggle(0); });
    connect(captionOn, &QPushButton::clicked, this, [this] { captionToggle(1); });
    connect(m_help, &QPushButton::clicked, this, &TopBar::helpRequested);
    connect(m_readParameters, &QPushButton::clicked, this, &TopBar::readDeviceParameters);
    // These controls are handed to the guard, which disables what would queue another command.
    for (QWidget* command : std::initializer_list<QWidget*>{m_readParameters, captionOff, captionOn, m_portList, m_baudList})
        m_context.guard.addCommandControl(command);
}

void TopBar::readDeviceParameters()
{
    LineCommand command = m_context.guard.command(QStringLiteral("读设备参数"));
    command.target = QStringLiteral("广播");
    // Only an entry after the first counts as a chosen port, as in choosePort and the start-up
    // probe.
    const bool portChosen = m_portList->currentIndex() > 0;
    QStringList rates;
    // The rate captions are copied now, so the run step can name each rate without reading the
    // baud list.
    for (int b = 0; b < m_baudList->count(); ++b)
        rates << m_baudList->itemText(b);
    const QString title = QCoreApplication::applicationName();
    // The run step and the steps it posts may outlive this bar, so each posted step checks the
    // guarded pointer before touching it.
    QPointer<TopBar> self(this);
    command.run = [self, portChosen, rates, title](LineSession& session) {
        // The hooks capture session and progress by reference; they are used only inside the
        // ReadDeviceParameters call below, while both still exist.
        bool progress = false;
        ParameterReadHooks hooks;
        // The unanswered rates take 450 ms each: the window says which one is being tried.
        hooks.trying = [&](int baudCode) {
            // Returning false stops the tries once the command is cancelled.
            if (session.cancelled())
                return false;
            // The please-wait window opens at the first rate tried, not before.
            if (!progress) {
                session.showProgress(QStringLiteral("正在读取设备参数，请稍候..."));
                progress = true;
            }
            // For code 0 this reads 第 1 种 of kBaudRates.size(); a code beyond the copied captions
            // gives an empty rate through QStringList::value.
            session.setDetail(QStringLiteral("正在尝试 %1 波特（第 %2 种，共 %3 种）")
                                  .arg(rates.value(baudCode))
                                  .arg(baudCode + 1)
                                  .arg(kBaudRates.size()));
            return true;
        };
        // As choosing the rate in the baud list, inside this command: the devices are re-programmed
        // to the rate they already use, and it becomes the port's.
        hooks.adoptBaud = [&](int baudCode) {
            // When the rate change cannot be sent, the bar keeps the rate it shows.
            if (!SendBaudChange(session.link(), baudCode))
                return;
            // Posted rather than called here, so the bar's list, LineChoice, status box and
            // BTL.TXT change outside the run step, through the same baudChanged a chosen rate
            // uses.
            session.post([self, baudCode] {
                if (self)
                    self->baudChanged(baudCode);
            });
        };
        hooks.setAddress = [&](const QString& address) {
            session.post([self, address] {
                if (self)
                    self->m_context.addresses.setSpecificAddress(address);
            });
        };
        hooks.finished = [&] { session.hideProgress(); };
        const ParameterReadResult result = ReadDeviceParameters(session.link(), session.prompter(), session.clock(),
                                                                portChosen, hooks, title);
        // Found and NoVersion count as confirmed, and Stopped as cancelled without the session's
        // own result. NoAnswer is a reply error, and the other three fall through to a refusal.
        switch (result.outcome) {
        case ParameterReadOutcome::Found:
        case ParameterReadOutcome::NoVersion: return session.result(Outcome::Confirmed);
        case ParameterReadOutcome::Stopped: return CommandResult::of(Outcome::Cancelled);
        case ParameterReadOutcome::NoAnswer: return session.result(Outcome::ReplyError);
        case ParameterReadOutcome::NoPortChosen:
        case ParameterReadOutcome::Declined:
        case ParameterReadOutcome::PortFailed: break;
        }
        return session.result(Outcome::Refused);
    };
    m_context.guard.submit(std::move(command));
}

void TopBar::captionToggle(int value)
{
    LineCommand command = m_context.guard.command(value ? QStringLiteral("打开字幕") : QStringLiteral("关闭字幕"));
    command.target = QStringLiteral("广播");
    // Captions are switched on every device at once; a false return from SendCaptionToggle counts
    // as a reply error.
    command.run = [value](LineSession& session) {
        return session.result(SendCaptionToggle(session.link(), session.prompter(), value) ? Outcome::Confirmed
                                                                                           : Outcome::ReplyError);
    };
    m_context.guard.submit(std::move(command));
}

void TopBar::popUp(QComboBox* list, QPushButton* button)
{
    // The list opens just under its button and as wide as it: a button at top 160 gives 160 + 315
    // = 475 twips, the row where the lists were placed.
    popUpAt(list, Controls::left(button), Controls::top(button) + 315, Controls::width(button));
}

void TopBar::popUpAt(QComboBox* list, int left, int top, int width)
{
    // Read afresh at every opening: an adapter plugged in since start-up shows up.
    if (list == m_portList)
        PortListView::describe(m_portList, describePorts(m_context.line.ports()));
    // The list is enabled before it opens, whatever state it was left in; only its width is
    // converted from twips, and its height stays.
    list->setEnabled(true);
    Controls::move(list, left, top);
    list->resize(Twips::toPx(width), list->height());
    list->show();
    list->raise();
    list->showPopup();
}

void TopBar::hideSelectors()
{
    // Nothing to do when neither the port list nor the rate list is showing.
    if (m_portList->isHidden() && m_baudList->isHidden())
        return;
    m_portList->hide();
    m_baudList->hide();
    m_spareList->hide();
}

void TopBar::writeStatus(const QString& port, const QString& settings)
{
    // Two lines joined by CR LF: the port caption, then the settings text.
    Controls::setEditorText(m_status, QStringLiteral("  串 口：") + port + QStringLiteral("\r\n 波特率：") + settings);
}

void TopBar::choosePort(int index)
{
    // Indexes outside the list are ignored.
    if (index < 0 || index >= m_portList->count())
        return;
    LineChoice& line = m_context.line;
    // The first entry is taken at once with no probe: the status text turns green, and 0 is saved
    // to COM.TXT.
    if (index == 0) {
        QPalette palette = m_status->palette();
        palette.setColor(QPalette::Text, QColor(0, 150, 0));
        m_status->setPalette(palette);
        writeStatus(m_portList->itemText(0), line.settings());
        m_context.dirs.saveText(QStringLiteral("COM.TXT"), QStringLiteral("0"));
        return;
    }
    // While settings are being restored, the saved port is taken over without a probe.
    if (m_restoring) {
        adoptPort(index);
        return;
    }
    // The probe opens the port on its line, so it waits its turn like any command; a port that
    // cannot be opened is reported now, not at the first send.
    LinePlace place = line.place();
    // The probe runs on a copy of the line's place carrying the new port, so LineChoice keeps its
    // old port unless the report comes back Confirmed.
    place.portNumber = index;
    place.devicePath = line.ports().devicePath(index);
    QPointer<TopBar> self(this);
    m_context.guard.submit(portProbe(place), [self, index](const CommandReport& report) {
        if (self && report.result.outcome == Outcome::Confirmed)
            self->adoptPort(index);
    });
}

void TopBar::adoptPort(int index)
{
    // The index is saved only after the save folder is ensured; then the port's caption is shown
    // with the current settings.
    m_context.line.setPortNumber(index);
    m_context.dirs.ensureSaveDir();
    m_context.dirs.saveText(QStringLiteral("COM.TXT"), QString::number(index));
    writeStatus(m_portList->itemText(index), m_context.line.settings());
    m_portList->hide();
}

void TopBar::chooseBaud(int index)
{
    // Negative indexes, entry kExitEntry and anything that is no baud code send nothing.
    if (index < 0 || index == kExitEntry || !isBaudCode(index))
        return;
    LineChoice& line = m_context.line;
    const QString settings = settingsText(index);
    const QString port = m_portList->currentText();
    // While restoring, only the status box and the line's settings follow the list; no command
    // goes out and BTL.TXT is not rewritten.
    if (m_restoring) {
        writeStatus(port, settings);
        line.setSettings(settings);
        return;
    }
    if (!line.setsLineSpeed()) {
        // The devices would switch while the server's line stayed at its speed, out of reach.
        m_context.prompter.critical(commErrorText(CommError::RemoteSpeedFixed, line.devicePath()),
                                    QStringLiteral("错误"));
        // The refusal still gets a report, under the caption and broadcast target the command
        // would have had.
        m_context.guard.refused(QStringLiteral("修改设备波特率为 ") + m_baudList->itemText(index),
                                QStringLiteral("广播"));
        return;
    }
    LineCommand command = m_context.guard.command(QStringLiteral("修改设备波特率为 ") + m_baudList->itemText(index));
    command.target = QStringLiteral("广播");
    command.run = [index](LineSession& session) {
        // Sent at the old speed to every device; they switch at once and do not answer.
        return session.result(SendBaudChange(session.link(), index) ? Outcome::Unconfirmed : Outcome::Refused);
    };
    QPointer<TopBar> self(this);
    // The port moves to the new rate only when wentOut accepts the report's outcome.
    m_context.guard.submit(std::move(command), [self, index](const CommandReport& report) {
        if (self && wentOut(report.result.outcome))
            self->baudChanged(index);
    });
}

void TopBar::baudChanged(int index)
{
    // The baud list shows the rate now in force; choosing it in the list would send it again.
    const bool restoring = m_restoring;
    // The flag is set around the list change and then put back as it was, so a call made while
    // restoring leaves restoring on.
    m_restoring = true;
    m_baudList->setCurrentIndex(index);
    m_restoring = restoring;
    // The line takes the new rate first; then the status box and BTL.TXT record it, and the list
    // closes last.
    m_context.line.setSettings(settingsText(index));
    writeStatus(m_portList->currentText(), settingsText(index));
    m_context.dirs.ensureSaveDir();
    m_context.dirs.saveText(QStringLiteral("BTL.TXT"), QString::number(index));
    m_baudList->hide();
}
