/*
 * Sits between the window and the line engine. It builds operator commands stamped with the port
 * chosen at that moment and passes submissions to the lines. It reports refusals through the same
 * finished signal as commands that ran, with the outcome Refused. It relays every non-quiet report
 * from the lines. On every busy change of any line it checks again whether the chosen port is
 * busy, and while it is, it disables the registered command controls.
 */
#include "ui/shell/CommandGuard.h"

#include "engine/Lines.h"

CommandGuard::CommandGuard(Lines& lines, std::function<LinePlace()> place, QObject* parent)
    : QObject(parent), m_lines(lines), m_place(std::move(place))
{
    connect(&m_lines, &Lines::finished, this, [this](const CommandReport& report) {
        // Quiet reports are dropped here, so they never reach the status line or the history.
        if (!report.quiet)
            emit finished(report);
    });
    connect(&m_lines, &Lines::busyChanged, this, &CommandGuard::lineBusy);
}

LineCommand CommandGuard::command(const QString& what) const
{
    LineCommand c;
    c.what = what;
    c.source = CommandSource::Operator;
    // The place is read when the command is built, so choosing another port later does not move a
    // command that already exists.
    c.place = m_place();
    return c;
}

quint64 CommandGuard::submit(LineCommand command, LineQueue::Done done)
{
    return m_lines.submit(std::move(command), std::move(done));
}

void CommandGuard::refused(const QString& what, const QString& target)
{
    LineCommand never = command(what);
    never.target = target;
    notSent(never);
}

void CommandGuard::notSent(const LineCommand& command, const QString& reason)
{
    CommandReport report = reportOf(command, 0, Outcome::Refused);
    report.result.detail = reason;
    emit finished(report);
}

bool CommandGuard::busy() const
{
    return m_lines.busy(m_place().portNumber);
}

void CommandGuard::addCommandControl(QWidget* control)
{
    m_controls.append(control);
    // A control registered while the line is busy is disabled at once and remembered, so it is
    // enabled again together with the rest.
    if (m_busyShown && control->isEnabled()) {
        control->setEnabled(false);
        m_disabled.append(control);
    }
}

void CommandGuard::lineBusy(int portNumber, bool busy)
{
    // Another port becoming busy leaves the controls alone. Any line going idle makes the guard
    // read the chosen port's state again. busyChanged is emitted in every case, including when
    // nothing changed.
    if (portNumber == m_place().portNumber || !busy)
        applyBusy(this->busy());
    emit busyChanged(this->busy());
}

void CommandGuard::applyBusy(bool busy)
{
    if (busy == m_busyShown)
        return;
    m_busyShown = busy;
    if (busy) {
        for (const QPointer<QWidget>& control : std::as_const(m_controls)) {
            if (control && control->isEnabled() && !m_exempt.contains(control.data())) {
                control->setEnabled(false);
                m_disabled.append(control);
            }
        }
        return;
    }
    // Only controls this guard disabled are enabled again, so a control disabled for another
    // reason stays disabled. QPointer skips any control deleted in the meantime.
    for (const QPointer<QWidget>& control : std::as_const(m_disabled)) {
        if (control)
            control->setEnabled(true);
    }
    m_disabled.clear();
}
