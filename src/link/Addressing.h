#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class Prompter;
class SerialLink;

// How a command finds its devices: all of them, the one in the specific-address field, or the
// checked entries of the address book sent along as a queue.
enum class AddressMode { Broadcast, Specific, Queue };

struct AddressEntry
{
    QString text;   // the address in decimal, as the address book shows it
    bool checked = false;
};

struct AddressTarget
{
    quint8 target = 0xFF;   // frame byte 2
    quint8 queueCount = 0;  // 0 unless the mode is Queue
    QByteArray queue;       // the queued addresses, one byte each, in list order
};

// A command's target as the status line and the history name it: "广播", "地址 7",
// "地址队列：3 45 200".
QString targetText(const AddressTarget& target);

// The checked addresses as three-digit decimal groups ("003045200"); empty when none is checked.
QString BuildQueueString(const QList<AddressEntry>& entries);

// The target for the current mode, or nullopt after telling the operator why nothing can be sent
// (no checked queue entry, a checked entry that names no device address, a queue the one-byte
// count cannot carry, a specific address outside 0..255). Nothing has touched the port when it
// refuses.
std::optional<AddressTarget> ResolveAddress(AddressMode mode, const QString& specificAddress,
                                            const QList<AddressEntry>& entries, Prompter& prompter);

// The specific-address text as an address 0..255: a decimal number, fractions rounded to the
// nearest whole number (halves to the even neighbour); nullopt for anything else.
std::optional<int> parseAddressText(const QString& text);

// The writes of a command whose queue goes as a second write: the frame, then the queued
// addresses when there are any.
QList<QByteArray> addressedWrites(const QByteArray& frame, const AddressTarget& target);
// An address of the address book: a whole number 0..254, with optional blanks, sign, leading zeros
// or a zero fraction ("05", " 7", "12.0"); nullopt for anything else (negative, fractional, text,
// 255 and above). 255 is no device's address: it reaches them all.
std::optional<int> parseListAddress(const QString& text);

// Opens the port, writes the frame and then the queue as a second write, each drained, and
// closes the port. The frame already carries the target and queue count. False when the port
// could not be opened or a write failed (the error has been shown).
bool SendAddressed(SerialLink& link, const QByteArray& frame, const AddressTarget& target);
