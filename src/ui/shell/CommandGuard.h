#pragma once

#include "engine/LineCommand.h"
#include "engine/LineQueue.h"
#include "link/Addressing.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class Lines;

// Where the window's commands go: each is built as a value from what the operator entered and
// queued on the line of the chosen port. While that line runs or holds a command, the controls
// that would queue another one on it are disabled, visibly; the window itself never waits.
class CommandGuard : public QObject
{
    Q_OBJECT
public:
    // `place` tells the port and speed the window has chosen now.
    CommandGuard(Lines& lines, std::function<LinePlace()> place, QObject* parent = nullptr);

    Lines& lines() { return m_lines; }
    LinePlace place() const { return m_place(); }

    // A command from the operator for the chosen port; the caller fills in its target and run.
    LineCommand command(const QString& what) const;
    // Queues it; `done` runs on the window's thread once it has ended.
    quint64 submit(LineCommand command, LineQueue::Done done = {});
    // The operator has been told why not; the status line says that nothing was sent.
    void refused(const QString& what, const QString& target = QString());
    // The same for a command built by someone else (the rundown, the schedule), with the reason
    // when no one was there to be told.
    void notSent(const LineCommand& command, const QString& reason = QString());

    // A command runs or waits on the chosen port's line.
    bool busy() const;
    // A control that queues a command: disabled while the line is busy.
    void addCommandControl(QWidget* control);
    // Controls left enabled while the command that runs is theirs (a held button).
    void setExempt(QList<QWidget*> controls) { m_exempt = std::move(controls); }

signals:
    void finished(const CommandReport& report);
    void busyChanged(bool busy);

private:
    void lineBusy(int portNumber, bool busy);
    void applyBusy(bool busy);

    Lines& m_lines;
    std::function<LinePlace()> m_place;
    QList<QPointer<QWidget>> m_controls;
    QList<QPointer<QWidget>> m_disabled; // by us, to be enabled again
    QList<QWidget*> m_exempt;
    bool m_busyShown = false;
};
