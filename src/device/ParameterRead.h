#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class Clock;
class Prompter;
class SerialLink;

// 5A 5B FF 12 00 00 and 5A 5B FF 10 01 02: with one device on the line, its address and its
// firmware version, each answered with one byte.
QByteArray broadcastAddressQuery();
QByteArray versionQuery();

// What the window does for the parameter read.
struct ParameterReadHooks
{
    // Before the trial of a rate (a baud code 0..7); false stops the read (the operator cancelled).
    std::function<bool(int baudCode)> trying;
    // A device answered at this rate: the baud list's choice of it, which re-programs the devices
    // to the rate they already use, stores it and makes it the port's setting.
    std::function<void(int baudCode)> adoptBaud;
    // The found address, as decimal text, for the specific-address field.
    std::function<void(const QString& address)> setAddress;
    // The trials are over; runs before the closing message.
    std::function<void()> finished;
};

enum class ParameterReadOutcome {
    NoPortChosen, // the port list shows "关闭"
    Declined,     // the operator did not confirm that only one device is connected
    Found,        // address, rate and version read
    NoVersion,    // address and rate found; the device does not know the version query
    NoAnswer,     // no rate brought an answer; the settings are as before
    Stopped,      // the operator stopped the trials; the settings are as before
    PortFailed,   // the port could not be opened or a write failed (already shown)
};

struct ParameterReadResult
{
    ParameterReadOutcome outcome = ParameterReadOutcome::NoAnswer;
    int baudCode = -1;
    int address = -1;
    int version = -1;
};

// Finds the rate, address and version of the one device on the line by trying every rate of the
// baud list, slowest first, and reports the result to the operator. The port is closed at the
// end whatever happened. `messageTitle` is the program's own title for the old-firmware message.
ParameterReadResult ReadDeviceParameters(SerialLink& link, Prompter& prompter, Clock& clock, bool portChosen,
                                         const ParameterReadHooks& hooks, const QString& messageTitle);
