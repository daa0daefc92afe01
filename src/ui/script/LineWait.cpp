/*
 * Spins a nested event loop until no line is busy, returning at once if none is.
 */
#include "ui/script/LineWait.h"

#include "engine/Lines.h"

#include <QEventLoop>

void waitForLinesIdle(Lines& lines)
{
    if (!lines.anyBusy())
        return;
    QEventLoop loop;
    QObject::connect(&lines, &Lines::busyChanged, &loop, [&] {
        if (!lines.anyBusy())
            loop.quit();
    });
    loop.exec();
}
