/*
 * Builds command frames as the fixed bytes 5A 5B, the target, the class byte and then the
 * parameters: build(kBroadcast, CommandClass::SetBaud, {7}) gives 5A 5B FF 17 07.
 */
#include "link/CommandFrame.h"

namespace CommandFrame {

QByteArray build(quint8 target, CommandClass cls, QByteArrayView parameters)
{
    QByteArray frame;
    frame.reserve(4 + parameters.size());
    frame.append(char(0x5A));
    frame.append(char(0x5B));
    frame.append(char(target));
    frame.append(char(cls));
    frame.append(parameters.data(), parameters.size());
    return frame;
}

QByteArray build(quint8 target, CommandClass cls, std::initializer_list<quint8> parameters)
{
    QByteArray bytes;
    for (quint8 b : parameters)
        bytes.append(char(b));
    return build(target, cls, bytes);
}

quint8 xorCheck(QByteArrayView bytes)
{
    // Starts at 0, so an empty range gives 0; 01 02 03 gives 00.
    quint8 check = 0;
    for (char b : bytes)
        check ^= quint8(b);
    return check;
}

} // namespace CommandFrame
