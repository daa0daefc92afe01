#include "device/AddressWrite.h"

#include "common/TextFile.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"

#include <cmath>

QByteArray addressWriteFrame(quint8 address)
{
    return CommandFrame::build(kBroadcast, CommandClass::AddressWrite, {0x00, address});
}

NewAddress checkNewAddress(const QString& text)
{
    const std::optional<double> value = TextFile::parseDecimal(text);
    const double whole = value ? std::nearbyint(*value) : 0; // halves to the even neighbour
    if (!value || whole < 0)
        return {std::nullopt, QStringLiteral("地址码必须为0-254的十进制数")};
    // 255 is the broadcast address: a device given it could only be reached with all the others.
    if (whole >= 255)
        return {std::nullopt, QStringLiteral("地址码不能大于254")};
    return {int(whole), QString()};
}

bool WriteDeviceAddress(SerialLink& link, quint8 address)
{
    if (!link.OpenPort())
        return false;
    const bool sent = link.WriteBytes(addressWriteFrame(address)) && link.DrainOutput();
    link.ClosePort();
    return sent;
}
