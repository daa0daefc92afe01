#pragma once

#include <array>
#include <termios.h>
#include <utility>

// Line speeds in bits per second and the kernel's termios codes for them.
inline constexpr std::array<std::pair<int, speed_t>, 11> kTermiosSpeeds{{
    {300, B300},
    {600, B600},
    {1200, B1200},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
}};

// B0 for a speed the table does not hold.
inline speed_t termiosSpeed(int baud)
{
    for (const auto& [rate, code] : kTermiosSpeeds)
        if (rate == baud)
            return code;
    return B0;
}

// 0 for a code the table does not hold.
inline int baudOfTermiosSpeed(speed_t speed)
{
    for (const auto& [rate, code] : kTermiosSpeeds)
        if (code == speed)
            return rate;
    return 0;
}
