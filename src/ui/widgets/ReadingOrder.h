#pragma once

#include <QList>

class QWidget;

// The order Tab takes through a window: as the window is read, row by row from the top and left
// to right in a row, each frame's controls where the frame stands. The window's parts are placed
// by position, not built in that order, so the order is worked out from where they stand now.
namespace ReadingOrder {

// The controls under `root` that take the focus with Tab and are shown, in reading order.
QList<QWidget*> of(QWidget* root);
// Makes that the Tab order.
void apply(QWidget* root);

} // namespace ReadingOrder
