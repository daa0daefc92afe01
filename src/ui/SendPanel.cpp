#include "ui/SendPanel.h"

#include "ui/Controls.h"
#include "ui/FormLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
const QString kCaptionPrefix = QStringLiteral("当前发送模式 >> ");
}

SendPanel::SendPanel(QWidget* form) : QObject(form), m_form(form)
{
    using namespace Controls;
    m_frame = Controls::frame(form, QStringLiteral("Frame4"), kCaptionPrefix, 120, 1020, 9255, 2415);
    button(m_frame, QStringLiteral("Command8"), QStringLiteral("发送模式选择"), 7200, 300, 1900, 495);
    m_modeList = list(m_frame, QStringLiteral("Combo8"), FormLists::sendModes(), 7200, 515, 1900);
    m_modeList->hide();
    m_editor = Controls::editor(m_frame, QStringLiteral("RichTextBox1(0)"), 120, 360, 6855, 1920);

    // The static display parameters row.
    auto* row = Controls::frame(m_frame, QStringLiteral("Frame7"), QString(), 120, 1740, 9000, 620);
    list(row, QStringLiteral("Combo21"), FormLists::backgrounds(), 60, 180, 1700);
    list(row, QStringLiteral("Combo26"), FormLists::captionBrightness(), 1800, 180, 1100);
    list(row, QStringLiteral("Combo25"), FormLists::numbers(0, 62), 2940, 180, 700);
    field(row, QStringLiteral("Text21"), QStringLiteral("150"), 3680, 180, 600, 300);
    list(row, QStringLiteral("Combo5"), FormLists::numbers(0, 16), 4320, 180, 700);
    field(row, QStringLiteral("Text19"), QStringLiteral("32"), 5060, 180, 500, 300);
    list(row, QStringLiteral("Combo22"), FormLists::shifts(QStringLiteral("上移"), QStringLiteral("下移")), 5600,
         180, 1000);
    list(row, QStringLiteral("Combo23"), FormLists::heightIncrease(), 6640, 180, 900);
    check(row, QStringLiteral("Check2"), QStringLiteral("粗体"), 7600, 180, 800, 300);
    row->hide();

    // Font and direction of custom-font text.
    auto* group = Controls::frame(m_frame, QStringLiteral("Frame16"), QString(), 5200, 300, 1900, 1350);
    list(group, QStringLiteral("Combo24"), {}, 60, 200, 1780);
    option(group, QStringLiteral("Option1(0)"), QStringLiteral("文字横排"), 60, 600, 1700, 300)->setChecked(true);
    option(group, QStringLiteral("Option1(1)"), QStringLiteral("文字纵排"), 60, 950, 1700, 300);
    group->hide();

    // Beside the panel on the window itself.
    button(form, QStringLiteral("Command25(1)"), QStringLiteral("追加"), 7255, 2500, 955, 735);
    button(form, QStringLiteral("Command25(0)"), QStringLiteral("刷新发送"), 8255, 2500, 955, 735);
    field(m_frame, QStringLiteral("Text18"), QString(), 7135, 1060, 500, 300);
    label(m_frame, QStringLiteral("Label7"), QStringLiteral("秒后自动关闭"), 7680, 1090, 1400, 255);
    check(m_frame, QStringLiteral("Check8"), QStringLiteral("并设为开机滚动"), 7435, 1440, 1700, 300);
    field(form, QStringLiteral("Text10"), QString(), 120, 3480, 7000, 300)->setReadOnly(true);
    field(form, QStringLiteral("Text11"), QString(), 7200, 3480, 600, 300);
    // Hidden holder for text that is rendered; its width decides where lines wrap.
    auto* holder = Controls::editor(form, QStringLiteral("Text13"), 120, 3480, 5000, 1350);
    holder->hide();

    connect(m_modeList, &QComboBox::activated, this, &SendPanel::ModeChange);
}

QString SendPanel::caption() const
{
    return m_frame->title();
}

void SendPanel::ModeChange(int mode)
{
    if (mode < 0 || mode >= kSendModeCount)
        return;
    auto* send0 = m_form->findChild<QPushButton*>(QStringLiteral("Command25(0)"));
    auto* send1 = m_form->findChild<QPushButton*>(QStringLiteral("Command25(1)"));
    send0->show();
    send1->show();
    Controls::move(send0, 8255, 2500);
    m_form->findChild<QCheckBox*>(QStringLiteral("Check8"))->setVisible(mode <= 1);
    const bool listMode = mode >= 2 && mode <= 5;
    m_form->findChild<QLineEdit*>(QStringLiteral("Text10"))->setVisible(listMode);
    m_form->findChild<QLineEdit*>(QStringLiteral("Text11"))->setVisible(listMode);

    m_frame->findChild<QGroupBox*>(QStringLiteral("Frame7"))->hide();
    for (const char* name : {"Frame10", "Frame12"})
        if (auto* other = m_form->findChild<QGroupBox*>(QLatin1String(name)))
            other->hide();
    m_frame->show();
    m_modeList->hide();

    // The editor contents, the controls per mode and the stored display parameters come with
    // the send actions; the panel already shows which mode is in force.
    if (mode <= 1) {
        const QString last = m_lastText[size_t(mode)];
        if (!last.isEmpty())
            Controls::setEditorText(m_editor, last);
    }
    m_frame->setTitle(kCaptionPrefix + m_modeList->itemText(mode));
    SendPanelLayout();
}

void SendPanel::SendPanelLayout()
{
    const int mode = m_modeList->currentIndex();
    auto* send0 = m_form->findChild<QPushButton*>(QStringLiteral("Command25(0)"));
    auto* send1 = m_form->findChild<QPushButton*>(QStringLiteral("Command25(1)"));
    auto* check8 = m_form->findChild<QCheckBox*>(QStringLiteral("Check8"));
    if (mode == 0 || mode == 1) {
        auto* label7 = m_form->findChild<QWidget*>(QStringLiteral("Label7"));
        check8->show();
        // The send buttons stand on the window, the tick box inside the panel.
        Controls::move(check8, Controls::left(send1) - Controls::left(m_frame) + 300, Controls::top(label7) + 350);
        for (QPushButton* b : {send0, send1})
            Controls::place(b, Controls::left(b), 2800, 955, 535);
    } else {
        check8->hide();
        for (QPushButton* b : {send0, send1})
            Controls::place(b, Controls::left(b), 2500, 955, 735);
    }
}
