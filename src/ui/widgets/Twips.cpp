/*
 * Converts between twips and pixels through one shared factor, which start-up sets from the
 * screen's DPI.
 */
#include "ui/widgets/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {
double g_twipsPerPixel = 15.0; // 96 dots per inch until start-up measures the screen
}

namespace Twips {

void setDotsPerInch(double dpi)
{
    // A zero or negative DPI keeps the previous factor; 144 DPI gives 1440 / 144 = 10 twips per
    // pixel.
    if (dpi > 0)
        g_twipsPerPixel = 1440.0 / dpi;
}

void useScreenScale()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setDotsPerInch(screen->logicalDotsPerInchX());
}

double perPixel()
{
    return g_twipsPerPixel;
}

int toPx(int twips)
{
    return int(std::lround(twips / g_twipsPerPixel));
}

int fromPx(int px)
{
    return int(std::lround(px * g_twipsPerPixel));
}

QRect rect(int left, int top, int width, int height)
{
    return QRect(toPx(left), toPx(top), toPx(width), toPx(height));
}

} // namespace Twips
