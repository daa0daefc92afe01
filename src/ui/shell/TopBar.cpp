#include "ui/shell/TopBar.h"

#include "common/ProgramDirs.h"
#include "device/Maintenance.h"
#include "device/ParameterRead.h"
#include "link/BaudCode.h"
#include "link/CommErrorTable.h"
#include "link/CommandFrame.h"
#include "link/PortDescription.h"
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
#include <QPushButton>

namespace {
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
}

void TopBar::readDeviceParameters()
{
    m_context.guard.run(QStringLiteral("读设备参数"), [this](CommandGuard::Scope& scope) {
        scope.setTargetText(QStringLiteral("广播"));
        SecondaryWindow& windows = m_context.windows;
        bool progress = false;
        ParameterReadHooks hooks;
        // The unanswered rates take 450 ms each: the window says which one is being tried.
        hooks.trying = [&](int baudCode) {
            if (!progress) {
                windows.showProgress(QStringLiteral("正在读取设备参数，请稍候..."), nullptr, true);
                progress = true;
            } else if (windows.cancelRequested()) {
                return false;
            }
            windows.setProgressDetail(QStringLiteral("正在尝试 %1 波特（第 %2 种，共 %3 种）")
                                          .arg(m_baudList->itemText(baudCode))
                                          .arg(baudCode + 1)
                                          .arg(kBaudRates.size()));
            QCoreApplication::processEvents();
            return true;
        };
        // As choosing the rate in the baud list, inside this command.
        hooks.adoptBaud = [this](int baudCode) {
            m_baudList->setCurrentIndex(baudCode);
            changeDeviceBaud(baudCode, settingsText(baudCode), m_portList->currentText());
        };
        hooks.setAddress = [this](const QString& address) { m_context.addresses.setSpecificAddress(address); };
        hooks.finished = [&] {
            if (progress)
                windows.hideProgress();
        };
        const ParameterReadResult result =
            ReadDeviceParameters(m_context.link, m_context.prompter, m_context.clock, m_portList->currentIndex() > 0,
                                 hooks, QCoreApplication::applicationName());
        if (result.outcome == ParameterReadOutcome::Found || result.outcome == ParameterReadOutcome::NoVersion)
            scope.setAcknowledged();
    });
}

void TopBar::captionToggle(int value)
{
    m_context.guard.run(value ? QStringLiteral("打开字幕") : QStringLiteral("关闭字幕"),
                        [this, value](CommandGuard::Scope& scope) {
                            scope.setTargetText(QStringLiteral("广播"));
                            if (SendCaptionToggle(m_context.link, m_context.prompter, value))
                                scope.setAcknowledged();
                        });
}

void TopBar::popUp(QComboBox* list, QPushButton* button)
{
    popUpAt(list, Controls::left(button), Controls::top(button) + 315, Controls::width(button));
}

void TopBar::popUpAt(QComboBox* list, int left, int top, int width)
{
    // Read afresh at every opening: an adapter plugged in since start-up shows up.
    if (list == m_portList)
        PortListView::describe(m_portList, describePorts(m_context.link.ports()));
    list->setEnabled(true);
    Controls::move(list, left, top);
    list->resize(Twips::toPx(width), list->height());
    list->show();
    list->raise();
    list->showPopup();
}

void TopBar::hideSelectors()
{
    if (m_portList->isHidden() && m_baudList->isHidden())
        return;
    m_portList->hide();
    m_baudList->hide();
    m_spareList->hide();
}

void TopBar::writeStatus(const QString& port, const QString& settings)
{
    Controls::setEditorText(m_status, QStringLiteral("  串 口：") + port + QStringLiteral("\r\n 波特率：") + settings);
}

void TopBar::choosePort(int index)
{
    if (index < 0 || index >= m_portList->count())
        return;
    SerialLink& link = m_context.link;
    if (index == 0) {
        QPalette palette = m_status->palette();
        palette.setColor(QPalette::Text, QColor(0, 150, 0));
        m_status->setPalette(palette);
        writeStatus(m_portList->itemText(0), link.settings());
        m_context.dirs.saveText(QStringLiteral("COM.TXT"), QStringLiteral("0"));
        return;
    }
    if (m_restoring) {
        adoptPort(index);
        return;
    }
    // The probe opens the port, so it waits its turn like any command.
    m_context.guard.run(QStringLiteral("串口选择"), [this, index, &link](CommandGuard::Scope&) {
        link.setPortNumber(index);
        // A port that cannot be opened is reported now, not at the first send.
        if (!link.OpenPort())
            return;
        link.ClosePort();
        adoptPort(index);
    });
}

void TopBar::adoptPort(int index)
{
    SerialLink& link = m_context.link;
    link.setPortNumber(index);
    m_context.dirs.ensureSaveDir();
    m_context.dirs.saveText(QStringLiteral("COM.TXT"), QString::number(index));
    writeStatus(m_portList->itemText(index), link.settings());
    m_portList->hide();
}

void TopBar::chooseBaud(int index)
{
    if (index < 0 || index == kExitEntry || !isBaudCode(index))
        return;
    SerialLink& link = m_context.link;
    const QString settings = settingsText(index);
    const QString port = m_portList->currentText();
    if (m_restoring) {
        writeStatus(port, settings);
        link.setSettings(settings);
        return;
    }
    m_context.guard.run(QStringLiteral("修改设备波特率为 ") + m_baudList->itemText(index),
                        [&](CommandGuard::Scope& scope) {
                            scope.setTargetText(QStringLiteral("广播"));
                            scope.setUnconfirmed();
                            changeDeviceBaud(index, settings, port);
                        });
}

void TopBar::changeDeviceBaud(int index, const QString& settings, const QString& port)
{
    SerialLink& link = m_context.link;
    const QString before = Controls::editorText(m_status);
    if (!link.setsLineSpeed()) {
        // The devices would switch while the server's line stayed at its speed, out of reach.
        link.ShowCommError(CommError::RemoteSpeedFixed);
        return;
    }
    writeStatus(port, settings);
    m_context.dirs.ensureSaveDir();
    if (link.OpenPortReported() != 0) {
        // Nothing changed on the devices, so the status keeps showing the speed still in force.
        Controls::setEditorText(m_status, before);
        return;
    }
    // Sent at the old speed to every device; they switch at once and do not answer.
    const bool sent = link.WriteBytes(CommandFrame::build(kBroadcast, CommandClass::SetBaud, {0x77, quint8(index)})) &&
                      link.DrainOutput();
    link.ClosePort();
    if (!sent) {
        Controls::setEditorText(m_status, before);
        return;
    }
    m_context.dirs.saveText(QStringLiteral("BTL.TXT"), QString::number(index));
    m_baudList->hide();
    link.setSettings(settings);
}
