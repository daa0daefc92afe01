#pragma once

#include "imaging/DotThreshold.h"

#include <QtGlobal>

// The one dot packer behind both layouts: a rectangle of canvas pixels (0xAARRGGBB words) becomes
// bytes, row by row, eight pixels a byte, leftmost pixel in bit 7, bit 1 where the pixel's
// ColourValue is below the threshold. The width is a multiple of 8; out receives rows x width / 8
// bytes.
struct PixelRect
{
    const uchar* bits; // first row of the picture
    qsizetype stride;  // bytes from one row to the next
    int left;
    int width;
    int rows;
};

using PackDots = void (*)(const PixelRect& rect, ColourValue threshold, char* out);

// The fastest packer this processor runs (vector instructions where available), chosen once.
PackDots dotPacker();

// Each variant on its own, so that tests hold every one to the same bytes.
void packDotsPortable(const PixelRect& rect, ColourValue threshold, char* out);
#if defined(__x86_64__) || defined(__i386__)
#define CD_HAVE_AVX2_PACKER 1
bool avx2Supported();
void packDotsAvx2(const PixelRect& rect, ColourValue threshold, char* out);
#endif
