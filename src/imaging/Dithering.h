#pragma once

#include "imaging/PictureOptions.h"

#include <QImage>
#include <QtGlobal>

// The grey level of a pixel, 0 black .. 255 white: ITU-R 601 weights in 1/256 steps, so that a
// grey pixel (R = G = B) keeps its own level.
constexpr int greyOf(QRgb rgb)
{
    return (77 * qRed(rgb) + 150 * qGreen(rgb) + 29 * qBlue(rgb) + 128) >> 8;
}

// Error diffusion of the first `width` columns of an RGB32 picture, rows top to bottom, each row
// left to right. A pixel is a dot when its grey level plus the error it received is below
// `level`; it then counts as black (0), otherwise as white (255), and the difference goes to the
// neighbours not yet visited, in whole numbers (each share rounded toward zero). The dots are
// packed as the devices take them: rows of bytesPerRow bytes from `out`, leftmost dot in the top
// bit, 1 for a dot; the bits from `width` on are left as they are.
void ditherDots(const QImage& picture, int width, Dithering dithering, int level, char* out, int bytesPerRow);
