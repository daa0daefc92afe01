#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class SerialLink;

// 5A 5B FF 11 00 a: every device that hears it takes the address a; none answers. With one device
// on the line this gives a new device its address.
QByteArray addressWriteFrame(quint8 address);

// The new address as typed into the dialog: a decimal number, a fraction rounded to the nearest
// whole number (halves to the even neighbour), 0..254. Otherwise the message that says why not.
struct NewAddress
{
    std::optional<int> address;
    QString message; // when refused
};
NewAddress checkNewAddress(const QString& text);

// Opens the port, writes the frame, drains and closes. False when the port could not be opened or
// the write failed (already shown).
bool WriteDeviceAddress(SerialLink& link, quint8 address);
