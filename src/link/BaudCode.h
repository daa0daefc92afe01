#pragma once

#include <QString>

#include <array>

// The devices name their line speed by a code 0..7; the baud list and BTL.TXT use the same code.
inline constexpr std::array<int, 8> kBaudRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
inline constexpr int kDefaultBaudCode = 7;

inline bool isBaudCode(int code)
{
    return code >= 0 && code < int(kBaudRates.size());
}

// The port settings for a speed: "9600,N,8,1" (no parity, eight data bits, one stop bit).
inline QString settingsText(int baudCode)
{
    return QString::number(kBaudRates.at(size_t(baudCode))) + QStringLiteral(",N,8,1");
}
