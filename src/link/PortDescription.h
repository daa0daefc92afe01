#pragma once

#include <QList>
#include <QString>

class PortMap;

// What one entry of the port list stands for right now, for the operator choosing a port.
struct PortDescription
{
    int com = 0;
    QString path;       // the device node or network address the entry is mapped to
    bool network = false;
    bool rfc2217 = false;
    // The node exists now (and, for a built-in port, a UART answers there); a network address is
    // not probed and never shown present.
    bool present = false;
    QString target;       // the node a link such as /dev/serial/by-id/... resolves to, when it is another
    QString product;      // a USB adapter's product name; "伪终端", "没有串口硬件"

    // One line: the node or address, what it is, and whether it is there now.
    QString summary() const;
};

// Looks at the node now (a USB adapter plugged in a moment ago is found); sysRoot is where sysfs is.
PortDescription describePort(int com, const QString& path, const QString& sysRoot = QStringLiteral("/sys"));
// Every entry COM1..COM12 of the map.
QList<PortDescription> describePorts(const PortMap& ports, const QString& sysRoot = QStringLiteral("/sys"));

// The product name the USB device behind the tty `ttyName` (such as "ttyUSB0") reports, found by
// walking up from /sys/class/tty/<name>/device; empty for a port that is not on USB.
QString usbProductName(const QString& ttyName, const QString& sysRoot = QStringLiteral("/sys"));
