#pragma once

#include <QRect>

// Window measures are kept in twips (1/1440 inch) and turned into pixels at the screen's DPI,
// so the layout keeps its proportions on any screen.
namespace Twips {

void setDotsPerInch(double dpi);
// The primary screen's horizontal dots per inch; before the first control is placed.
void useScreenScale();
double perPixel();
int toPx(int twips);
int fromPx(int px);
QRect rect(int left, int top, int width, int height);

} // namespace Twips
