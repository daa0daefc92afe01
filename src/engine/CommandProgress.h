#pragma once

#include <QString>

// What a running command's progress window shows. Sent from the line thread as a whole value.
struct CommandProgress
{
    bool shown = false;
    QString text;     // "正在下载请稍等..."
    QString detail;   // "已发送 12,000 / 58,000 字节，约剩 42 秒"
    qint64 done = 0;  // the bar: done of total; no bar while total is 0
    qint64 total = 0;
    bool cancellable = true;
};

// "已发送 12,000 / 58,000 字节，约剩 42 秒"; once all is sent, "已发送 58,000 字节，等待设备应答".
QString transferText(qint64 onLine, qint64 total, int msLeft);
