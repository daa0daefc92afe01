/*
 * Keeps one LineQueue per port number in a map; line() makes each one on first use and relays its
 * signals through this object's own. submit routes each command by its LinePlace port. cancel and
 * setPortFactory go to every line made so far. busy and queued give false or 0 for a port with no
 * line yet.
 */
#include "engine/Lines.h"

Lines::Lines(const PortMap& ports, Prompter& prompter, Clock& clock, QObject* parent)
    : QObject(parent), m_ports(ports), m_prompter(prompter), m_clock(clock)
{
}

Lines::~Lines()
{
    // Each line stops its thread; the running command is cancelled between writes.
    m_lines.clear();
}

LineQueue& Lines::line(int portNumber)
{
    auto it = m_lines.find(portNumber);
    if (it != m_lines.end())
        return *it->second;
    // The new queue has no Qt parent; the map owns it and destroys it with the map.
    auto queue = std::make_unique<LineQueue>(m_ports, m_prompter, m_clock);
    // A factory set before this line existed is handed on here.
    if (m_factory)
        queue->setPortFactory(m_factory);
    LineQueue* q = queue.get();
    connect(q, &LineQueue::started, this, &Lines::started);
    connect(q, &LineQueue::progressChanged, this, &Lines::progressChanged);
    connect(q, &LineQueue::finished, this, &Lines::finished);
    // The relayed busyChanged gains the port number, which the queue's own signal lacks.
    connect(q, &LineQueue::busyChanged, this, [this, portNumber](bool busy) { emit busyChanged(portNumber, busy); });
    connect(q, &LineQueue::portMissing, this, &Lines::portMissing);
    m_lines.emplace(portNumber, std::move(queue));
    return *q;
}

quint64 Lines::submit(LineCommand command, LineQueue::Done done)
{
    return line(command.place.portNumber).submit(std::move(command), std::move(done));
}

void Lines::cancel(quint64 id)
{
    // Ids are drawn program-wide, so a nonzero id matches on at most one line; 0 raises the cancel
    // on every line that is running a command.
    for (auto& [port, queue] : m_lines)
        queue->cancel(id);
}

bool Lines::busy(int portNumber) const
{
    const auto it = m_lines.find(portNumber);
    return it != m_lines.end() && it->second->busy();
}

bool Lines::anyBusy() const
{
    for (const auto& [port, queue] : m_lines) {
        if (queue->busy())
            return true;
    }
    return false;
}

int Lines::queued(int portNumber) const
{
    const auto it = m_lines.find(portNumber);
    return it == m_lines.end() ? 0 : it->second->waiting();
}

void Lines::setPortFactory(PortFactory factory)
{
    m_factory = factory;
    for (auto& [port, queue] : m_lines)
        queue->setPortFactory(factory);
}
