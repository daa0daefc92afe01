#pragma once

#include "content/DisplayAdjustment.h"

#include <QHash>
#include <QObject>

#include <atomic>
#include <memory>

struct PanelContext;
class QAbstractButton;

// The coarse nudge buttons: a press of any mouse button starts nudging and the nudges repeat until
// the button is let go. The repeat is one command on the line: a nudge and its answer, the port
// closed, 30 ms, the next nudge, until the release (which may come at any time) is seen between two
// nudges. A nudge that gets no answer ends the repeat too. One held flag serves both
// coarse rows: while one button repeats, the others wait.
class HeldNudge : public QObject
{
    Q_OBJECT
public:
    HeldNudge(PanelContext& context, QObject* parent);

    void addButton(QAbstractButton* button, NudgeAxis axis, NudgeDirection direction);
    // The held flag: set from the press until the release or the end of the repeat.
    bool held() const { return m_held; }
    bool repeating() const { return m_repeating; }

signals:
    // The device's answer: the picture's new position on that axis.
    void moved(NudgeAxis axis, int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Nudge
    {
        NudgeAxis axis = NudgeAxis::Horizontal;
        NudgeDirection direction = NudgeDirection::LeftOrUp;
    };

    void press(const Nudge& nudge);
    void release();
    void finish();

    PanelContext& m_context;
    QHash<QObject*, Nudge> m_buttons;
    Nudge m_current;
    // Set by the release, read by the repeat on the line between two nudges.
    std::shared_ptr<std::atomic<bool>> m_released;
    bool m_held = false;
    bool m_repeating = false;
};

// "右移", "上移": a nudge in words, for the status line.
QString nudgeWords(NudgeAxis axis, NudgeDirection direction);
