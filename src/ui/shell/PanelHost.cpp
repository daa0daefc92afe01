#include "ui/shell/PanelHost.h"

#include "ui/widgets/Controls.h"

#include <QGroupBox>
#include <QPushButton>

#include <algorithm>

namespace {

struct PanelButton
{
    const char* name;
    const char* caption;
    int left;
    int width;
    int panelHeight; // of the panel's frame in the work area; 0: the panel keeps its own place
};

// In CurrentPanel order. All stand hidden on the shipped window's button row; the rundown is new
// and has no place there.
constexpr PanelButton kPanelButtons[kPanelCount] = {
    {"Command32", "字幕发送界面", 9120, 1335, 0},
    {"Command5", "设置滚动参数", 9960, 1335, 2430},
    {"Command26", "编辑静止图文及台标", 8280, 1935, 3980},
    {"Command43", "编辑组合滚动快捷", 8280, 1815, 2630},
    {"Command15", "编辑滚动图文短信", 9120, 1695, 2430},
    {"RundownButton", "节目单", 9120, 1335, 3980},
};

} // namespace

PanelHost::PanelHost(QWidget* form) : QObject(form)
{
    for (int i = 0; i < kPanelCount; ++i) {
        const PanelButton& b = kPanelButtons[i];
        QPushButton* button = Controls::button(form, QString::fromLatin1(b.name), QString::fromUtf8(b.caption),
                                               b.left, 840, b.width, 495);
        m_buttons[size_t(i)] = button;
        connect(button, &QPushButton::clicked, this, [this, i] { show(CurrentPanel(i)); });
    }
    placeButtonsAsShipped();
    m_buttons[size_t(CurrentPanel::Send)]->setEnabled(false);
}

void PanelHost::placeButtonsAsShipped()
{
    for (int i = 0; i < kPanelCount; ++i) {
        const PanelButton& b = kPanelButtons[i];
        Controls::place(m_buttons[size_t(i)], b.left, 840, b.width, 495);
        m_buttons[size_t(i)]->hide();
    }
}

void PanelHost::placeButtonsInRow(int top, int height)
{
    // In the order of the work panels, as wide as the work area; each button as wide as its caption
    // needs, so that six fit at 96 dpi ("节目单" counts as its caption with the item count).
    constexpr int kLeft = 120, kWidth = 9255, kGap = 45, kPadding = 300, kShortestCaption = 6;
    std::array<int, kPanelCount> characters{};
    int total = 0;
    for (int i = 0; i < kPanelCount; ++i) {
        characters[size_t(i)] = std::max(int(QString::fromUtf8(kPanelButtons[i].caption).size()), kShortestCaption);
        total += characters[size_t(i)];
    }
    const int perCharacter = kWidth - (kPanelCount - 1) * kGap - kPanelCount * kPadding;
    int left = kLeft;
    for (int i = 0; i < kPanelCount; ++i) {
        const int width = kPadding + perCharacter * characters[size_t(i)] / total;
        Controls::place(m_buttons[size_t(i)], left, top, width, height);
        m_buttons[size_t(i)]->show();
        left += width + kGap;
    }
}

void PanelHost::placeCurrent()
{
    placeFrame(m_current);
}

void PanelHost::placeFrame(CurrentPanel id)
{
    if (const int height = kPanelButtons[size_t(id)].panelHeight)
        Controls::place(m_panels[size_t(id)]->frame(), 120, m_workTop, 9255, height);
}

void PanelHost::addPanel(CurrentPanel id, WorkPanel* panel)
{
    m_panels[size_t(id)] = panel;
}

void PanelHost::switchFrames(CurrentPanel id)
{
    for (int i = 0; i < kPanelCount; ++i) {
        m_buttons[size_t(i)]->setEnabled(i != int(id));
        if (i != int(id))
            m_panels[size_t(i)]->frame()->hide();
    }
    m_current = id;
    QGroupBox* frame = m_panels[size_t(id)]->frame();
    frame->show();
    placeFrame(id);
}

void PanelHost::show(CurrentPanel id)
{
    switchFrames(id);
    emit switching(id);
    m_panels[size_t(id)]->opened();
}

void PanelHost::adoptSendPanel()
{
    switchFrames(CurrentPanel::Send);
}
