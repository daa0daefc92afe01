/*
 * Builds the window's top strip: a read-only status box showing port and line settings, buttons
 * that pop up the port and baud lists, caption on/off buttons and a help button. A port or speed
 * choice goes through SerialLink and is saved to COM.TXT or BTL.TXT with ProgramDirs. While
 * m_restoring is set, neither chooser probes the port and chooseBaud sends nothing to the devices.
 */
#include "ui/TopBar.h"

#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "device/Maintenance.h"
#include "link/BaudCode.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"
#include "ui/Controls.h"
#include "ui/FormLists.h"

#include <QComboBox>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Appended to the chosen baud text to form the link settings, e.g. an item reading 9600 gives
// 9600,N,8,1.
const QString kSettingsTail = QStringLiteral(",N,8,1");
constexpr int kExitEntry = 8;
} // namespace

TopBar::TopBar(QWidget* form, SerialLink& link, const ProgramDirs& dirs, Prompter& prompter)
    : QObject(form), m_link(link), m_dirs(dirs), m_prompter(prompter)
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
    m_baudList = list(form, QStringLiteral("Combo2"), FormLists::baudRates(), 3840, 475, 1200);
    m_spareList = list(form, QStringLiteral("Combo3"), {}, 5100, 475, 1200);
    // The lists start hidden and raised so that, when popUp shows one, it sits over the
    // neighbouring controls.
    for (QComboBox* l : {m_portList, m_baudList, m_spareList}) {
        l->hide();
        l->raise();
    }

    connect(m_portButton, &QPushButton::clicked, this, [this] { popUp(m_portList, m_portButton); });
    connect(m_baudButton, &QPushButton::clicked, this, [this] { popUp(m_baudList, m_baudButton); });
    connect(m_portList, &QComboBox::activated, this, &TopBar::choosePort);
    connect(m_baudList, &QComboBox::activated, this, &TopBar::chooseBaud);
    connect(captionOff, &QPushButton::clicked, this, [this] { SendCaptionToggle(m_link, m_prompter, 0); });
    connect(captionOn, &QPushButton::clicked, this, [this] { SendCaptionToggle(m_link, m_prompter, 1); });
}

void TopBar::popUp(QComboBox* list, QPushButton* button)
{
    list->setEnabled(true);
    // Drops the list just under its button and gives it the button's width, so it reads as the
    // button's own menu.
    Controls::move(list, Controls::left(button), Controls::top(button) + 315);
    list->resize(button->width(), list->height());
    list->show();
    list->raise();
    list->showPopup();
}

void TopBar::hideSelectors()
{
    // The spare list is only hidden along with the other two; when both are already hidden nothing
    // is touched.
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
    // Entry 0 gives the link no port number: the status turns green, shows that entry's text, and
    // COM.TXT gets 0.
    if (index == 0) {
        QPalette palette = m_status->palette();
        palette.setColor(QPalette::Text, QColor(0, 150, 0));
        m_status->setPalette(palette);
        writeStatus(m_portList->itemText(0), m_link.settings());
        m_dirs.saveText(QStringLiteral("COM.TXT"), QStringLiteral("0"));
        return;
    }
    // The number is set before the probe so OpenPort tries the chosen port.
    m_link.setPortNumber(index);
    if (!m_restoring) {
        // Probe: a port that cannot be opened is reported now, not at the first send.
        if (!m_link.OpenPort())
            return;
        m_link.ClosePort();
    }
    m_dirs.ensureSaveDir();
    m_link.ClosePort();
    // The list index itself is saved, the same number setPortNumber receives.
    m_dirs.saveText(QStringLiteral("COM.TXT"), QString::number(index));
    m_link.setPortNumber(index);
    writeStatus(m_portList->itemText(index), m_link.settings());
    m_portList->hide();
}

void TopBar::chooseBaud(int index)
{
    // Only list entries that are baud codes are applied; kExitEntry and a negative index change
    // nothing.
    if (index < 0 || index == kExitEntry || !isBaudCode(index))
        return;
    const QString settings = m_baudList->itemText(index) + kSettingsTail;
    const QString port = m_portList->currentText();
    if (m_restoring) {
        writeStatus(port, settings);
        m_link.setSettings(settings);
        return;
    }
    const QString before = Controls::editorText(m_status);
    writeStatus(port, settings);
    m_dirs.ensureSaveDir();
    if (m_link.OpenPortReported() != 0) {
        // Nothing changed on the devices, so the status keeps showing the speed still in force.
        Controls::setEditorText(m_status, before);
        return;
    }
    // Sent at the old speed to every device; they switch at once and do not answer.
    m_link.WriteBytes(CommandFrame::build(kBroadcast, CommandClass::SetBaud, {0x77, quint8(index)}));
    // Drained before closing so the whole frame is on the wire while the port still runs at the
    // old speed.
    m_link.DrainOutput();
    m_link.ClosePort();
    // Saved, and the link switched to the new settings, only after the frame went out, so later
    // opens use the speed the devices now expect.
    m_dirs.saveText(QStringLiteral("BTL.TXT"), QString::number(index));
    m_baudList->hide();
    m_link.setSettings(settings);
}
