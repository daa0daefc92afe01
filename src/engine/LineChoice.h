#pragma once

#include "engine/LineCommand.h"
#include "link/BaudCode.h"
#include "link/SerialPort.h"

#include <QString>

class Lines;
class PortMap;

// The port and speed the window has chosen, on the window's thread. Commands take a copy of it
// (their LinePlace) when they are built; the line threads never read it.
class LineChoice
{
public:
    LineChoice(const PortMap& ports, Lines& lines);

    int portNumber() const { return m_portNumber; }
    void setPortNumber(int com) { m_portNumber = com; }
    // "115200,N,8,1"
    QString settings() const { return m_settings; }
    void setSettings(const QString& settings) { m_settings = settings; }
    int baud() const;
    QString devicePath() const;
    const PortMap& ports() const { return m_ports; }
    LinePlace place() const;

    // False when the port's speed is set at its far end (a raw network serial server).
    bool setsLineSpeed() const;
    // Milliseconds `bytes` take on the line at the chosen rate (ten bits a byte).
    int msOnLine(qint64 bytes) const;
    // A command holds the chosen port (ports are open only while a command runs).
    bool isOpen() const;

    // Tests hand in ports of their own; every line takes them from its next command on.
    void setPortFactory(PortFactory factory);

private:
    const PortMap& m_ports;
    Lines& m_lines;
    PortFactory m_factory;
    int m_portNumber = 1;
    QString m_settings = settingsText(kDefaultBaudCode);
};
