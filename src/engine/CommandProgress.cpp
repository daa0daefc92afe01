#include "engine/CommandProgress.h"

#include <QLocale>

QString transferText(qint64 onLine, qint64 total, int msLeft)
{
    const QLocale locale(QLocale::English);
    // The whole block is on its way; what is left is the device's own time to store it.
    if (total > 0 && onLine >= total)
        return QStringLiteral("已发送 %1 字节，等待设备应答").arg(locale.toString(total));
    return QStringLiteral("已发送 %1 / %2 字节，约剩 %3 秒")
        .arg(locale.toString(onLine), locale.toString(total))
        .arg((msLeft + 999) / 1000);
}
