#include "ui/panels/static/HeldNudge.h"

#include "link/SerialLink.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>

namespace {
constexpr int kRepeatGapMs = 30;
}

QString nudgeWords(NudgeAxis axis, NudgeDirection direction)
{
    const bool first = direction == NudgeDirection::LeftOrUp;
    if (axis == NudgeAxis::Horizontal)
        return first ? QStringLiteral("左移") : QStringLiteral("右移");
    return first ? QStringLiteral("上移") : QStringLiteral("下移");
}

HeldNudge::HeldNudge(PanelContext& context, QObject* parent) : QObject(parent), m_context(context)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HeldNudge::tick);
}

void HeldNudge::addButton(QAbstractButton* button, NudgeAxis axis, NudgeDirection direction)
{
    m_buttons.insert(button, Nudge{axis, direction});
    button->installEventFilter(this);
}

bool HeldNudge::eventFilter(QObject* watched, QEvent* event)
{
    // A quick second press arrives as a double click.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto it = m_buttons.constFind(watched);
        if (it != m_buttons.constEnd() && static_cast<QWidget*>(watched)->isEnabled())
            press(*it);
    } else if (event->type() == QEvent::MouseButtonRelease && m_held) {
        // While repeating this filter watches the whole program: a release anywhere ends it, also
        // one on a message box that came up while the button was held and took the mouse.
        release();
    }
    return QObject::eventFilter(watched, event);
}

void HeldNudge::press(const Nudge& nudge)
{
    if (m_repeating || m_context.guard.busy())
        return;
    m_current = nudge;
    m_held = true;
    m_repeating = true;
    QCoreApplication::instance()->installEventFilter(this);
    // The first nudge runs from the event loop, so the press itself returns at once.
    m_timer.start(0);
}

void HeldNudge::release()
{
    m_held = false;
    if (!m_repeating || m_inTick)
        return; // the running nudge ends the repeat when its answer is in
    m_timer.stop();
    // The port stays open between nudges; a command that ran meanwhile has closed it already.
    if (!m_context.guard.busy())
        m_context.link.ClosePort();
    finish();
}

void HeldNudge::tick()
{
    SerialLink& link = m_context.link;
    bool again = false;
    m_inTick = true;
    const bool ran = m_context.guard.run(QStringLiteral("粗调") + nudgeWords(m_current.axis, m_current.direction),
                                         [&](CommandGuard::Scope& scope) {
                                             scope.setTargetText(QStringLiteral("广播"));
                                             if (!link.isOpen() && !link.OpenPort())
                                                 return;
                                             const std::optional<int> position = NudgeOffset(
                                                 link, m_context.prompter, m_current.axis, m_current.direction);
                                             if (position) {
                                                 scope.setAcknowledged();
                                                 emit moved(m_current.axis, *position);
                                             }
                                             again = m_held && position.has_value();
                                             if (!again)
                                                 link.ClosePort();
                                         });
    m_inTick = false;
    if (ran && again)
        m_timer.start(kRepeatGapMs);
    else
        finish(); // released, unanswered, or another command holds the port
}

void HeldNudge::finish()
{
    m_timer.stop();
    m_held = false;
    m_repeating = false;
    QCoreApplication::instance()->removeEventFilter(this);
}
