#pragma once

#include <QtGlobal>

// Where and how the devices show their static picture: its place on the video, the bar behind it
// and its brightness. A static download carries it, and the display parameter store keeps it in
// the devices.
struct StaticDisplay
{
    int x = 8;           // dots from the left edge of the video, 0..1024
    int y = 80;          // video lines from the top, 0..620
    int background = 16; // background effect 0..16 (16: none)
    int brightness = 4;  // 0 brightest .. 3 with outline, 4 black

    // One byte: the background in bits 0-4, the brightness in bits 5-7.
    quint8 attribute() const { return quint8(background + 32 * brightness); }
};
