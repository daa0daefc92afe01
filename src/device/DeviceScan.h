#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class Clock;
class SerialLink;

// 5A 5B q 12 00 00: only the device at address q answers, with its own address.
QByteArray addressQuery(quint8 address);

struct ScanResult
{
    QList<int> found; // addresses that answered with themselves, in the order asked
    int asked = 0;
    bool stopped = false; // the operator stopped the scan
    bool failed = false;  // the port could not be opened or a write failed (already shown)
};

// Asks every address in turn whether a device answers there (50 ms each). A missing answer, or one
// carrying another address, counts as absent. `asking(index, address, found so far)` runs before
// each query; false stops the scan. Opens and closes the port.
ScanResult ScanDevices(SerialLink& link, Clock& clock, const QByteArray& addresses,
                       const std::function<bool(int index, int address, int found)>& asking = {});

// "共检测到2个连接的设备，分别为：" followed by one line per device.
QString scanFoundText(const QList<int>& found);
