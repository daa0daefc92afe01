#include "ui/panels/static/HeldNudge.h"

#include "engine/LineSession.h"
#include "link/SerialLink.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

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

HeldNudge::HeldNudge(PanelContext& context, QObject* parent) : QObject(parent), m_context(context) {}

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
    m_released = std::make_shared<std::atomic<bool>>(false);
    QCoreApplication::instance()->installEventFilter(this);
    // The buttons being held stay as they are while their own repeat runs.
    QList<QWidget*> buttons;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        buttons.append(static_cast<QWidget*>(it.key()));
    m_context.guard.setExempt(buttons);

    LineCommand command = m_context.guard.command(QStringLiteral("粗调") + nudgeWords(nudge.axis, nudge.direction));
    command.target = QStringLiteral("广播");
    QPointer<HeldNudge> self(this);
    command.run = [self, nudge, released = m_released](LineSession& session) {
        SerialLink& link = session.link();
        Outcome outcome = Outcome::Confirmed;
        for (;;) {
            if (!link.OpenPort())
                return session.result(Outcome::Refused);
            const std::optional<NudgeReply> reply = NudgeOffset(link, session.prompter(), nudge.axis, nudge.direction);
            link.ClosePort();
            if (!reply) {
                outcome = Outcome::ReplyError;
                break;
            }
            session.post([self, axis = nudge.axis, position = reply->position] {
                if (self)
                    emit self->moved(axis, position);
            });
            // A spoiled answer is told and its position shown; the repeat goes on, as the button is
            // still held, but the command is not reported as confirmed.
            if (!reply->checkOk)
                outcome = Outcome::ReplyError;
            if (released->load() || session.cancelled())
                break;
            session.clock().pause(kRepeatGapMs);
            if (released->load())
                break;
        }
        return session.result(outcome);
    };
    m_context.guard.submit(std::move(command), [self](const CommandReport&) {
        if (self)
            self->finish();
    });
}

void HeldNudge::release()
{
    m_held = false;
    if (m_released)
        m_released->store(true);
}

void HeldNudge::finish()
{
    m_held = false;
    m_repeating = false;
    m_context.guard.setExempt({});
    QCoreApplication::instance()->removeEventFilter(this);
}
