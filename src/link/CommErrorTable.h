#pragma once

#include <QString>
#include <QStringList>

// Error codes of the serial layer as the operator sees them, and their message texts.
namespace CommError {
inline constexpr int None = 0;
inline constexpr int BadTimeout = 8001;
inline constexpr int PortMissing = 8002;
inline constexpr int PortInUse = 8005;
inline constexpr int BadDevice = 8006;
inline constexpr int BaudUnsupported = 8007;
inline constexpr int HardwareUnavailable = 8010;
inline constexpr int StateNotSet = 8015;
inline constexpr int PortNotOpen = 8018;
inline constexpr int ReadError = 8020;
// Not one of the classic serial-layer codes: the user lacks the rights to open the device
// node. Linux-specific, with its own advice, because it is the most common first-day problem.
// The details name the node's group, which the user is advised to join.
inline constexpr int AccessDenied = 8100;
// A write the port refused (other than a vanished adapter, which is PortMissing).
inline constexpr int WriteFailed = 8101;
// A write that made no progress for longer than its bytes need on the line: the other end stopped
// taking data (a stuck adapter, a hung network server).
inline constexpr int WriteStalled = 8102;
// The port is open in another program that takes no lock on it (cat, a terminal program, a modem
// manager probing): both would read the line and one would eat the other's replies.
inline constexpr int PortHeld = 8103;

// Serial lines reached over the network (tcp://HOST:PORT, rfc2217://HOST:PORT).
inline constexpr int NetworkAddressBad = 8110;
inline constexpr int HostUnknown = 8111;
inline constexpr int ConnectRefused = 8112;
inline constexpr int ConnectTimedOut = 8113;
// The server closed or reset the connection while a command was under way.
inline constexpr int ConnectionDropped = 8114;
// An RFC 2217 server that did not confirm the line settings in time, or refused the option.
inline constexpr int ServerSilent = 8115;
// A raw network line: the speed is fixed on the server and cannot follow a device baud change.
inline constexpr int RemoteSpeedFixed = 8116;
// A node only its owner may open (group root, or no group rights): joining a group does not help.
// The details name the owner.
inline constexpr int AccessDeniedOwnerOnly = 8117;
} // namespace CommError

// The message for a code; "%1" in a text is replaced by the device path when one is known, "%2" and
// on by the details of the failure (for AccessDenied the node's group, for PortHeld the program and its process id).
QString commErrorText(int code, const QString& devicePath = QString(), const QStringList& details = {});
