/*
 * Scans a list of addresses one at a time over a single open port. Each address gets its own
 * query, and a first reply byte equal to that address marks a device as present. The optional
 * callback runs before each query and can stop the scan. Every exit after the port opened goes
 * through ClosePort.
 */
#include "device/DeviceScan.h"

#include "common/Clock.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"

QByteArray addressQuery(quint8 address)
{
    return CommandFrame::build(address, CommandClass::AddressQuery, {0x00, 0x00});
}

ScanResult ScanDevices(SerialLink& link, Clock& clock, const QByteArray& addresses,
                       const std::function<bool(int index, int address, int found)>& asking)
{
    ScanResult result;
    if (!link.OpenPort()) {
        result.failed = true;
        return result;
    }
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const quint8 q = quint8(addresses.at(i));
        if (asking && !asking(int(i), q, int(result.found.size()))) {
            result.stopped = true;
            break;
        }
        if (!link.WriteBytes(addressQuery(q)) || !link.DrainOutput()) {
            result.failed = true;
            break;
        }
        ++result.asked;
        // Only the first reply byte is compared; any other value counts as absent, like no reply.
        if (link.ReceiveReply(1, 50) != QLatin1String("Err") && quint8(link.LastReplyBytes().at(0)) == q) {
            result.found.append(q);
            // The answering device needs a moment before it hears the next query.
            clock.pause(20);
        }
    }
    link.ClosePort();
    return result;
}

QString scanFoundText(const QList<int>& found)
{
    // Lines end in CRLF. An empty list gives only the heading, with a count of 0.
    QString text = QStringLiteral("共检测到") + QString::number(found.size()) + QStringLiteral("个连接的设备，分别为：\r\n");
    for (int address : found)
        text += QStringLiteral("地址码为：") + QString::number(address) + QStringLiteral("的设备\r\n");
    return text;
}
