/*
 * Keeps the window's chosen port number and settings text, and derives from them the rate, the
 * port map's device path and the LinePlace copy that commands take; busy state and the port
 * factory go to the Lines registry.
 */
#include "engine/LineChoice.h"

#include "engine/Lines.h"
#include "link/PortMap.h"

#include <algorithm>
#include <limits>

LineChoice::LineChoice(const PortMap& ports, Lines& lines) : m_ports(ports), m_lines(lines), m_factory(makeSerialPort) {}

int LineChoice::baud() const
{
    return LinePlace{m_portNumber, {}, m_settings}.baud();
}

QString LineChoice::devicePath() const
{
    return m_ports.devicePath(m_portNumber);
}

LinePlace LineChoice::place() const
{
    return LinePlace{m_portNumber, devicePath(), m_settings};
}

bool LineChoice::setsLineSpeed() const
{
    // Only the kind of port is asked: nothing is opened.
    return m_factory(devicePath())->setsLineSpeed();
}

int LineChoice::msOnLine(qint64 bytes) const
{
    const int rate = std::max(baud(), 1);
    // At 9600, 1200 bytes take 1200*10*1000/9600 = 1250 ms; a rate of 0 is lifted to 1, and the
    // result is capped at int's maximum.
    return int(std::min<qint64>(bytes * 10 * 1000 / rate, std::numeric_limits<int>::max()));
}

bool LineChoice::isOpen() const
{
    return m_lines.busy(m_portNumber);
}

void LineChoice::setPortFactory(PortFactory factory)
{
    m_factory = factory;
    m_lines.setPortFactory(std::move(factory));
}
