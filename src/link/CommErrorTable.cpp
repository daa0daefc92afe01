#include "link/CommErrorTable.h"

#include <array>

namespace {

struct CommErrorEntry
{
    int code;
    const char* text;
};

constexpr std::array kCommErrors{
    CommErrorEntry{1, "发送字符"},
    CommErrorEntry{7, "EOF"},
    CommErrorEntry{1006, "端口溢出"},
    CommErrorEntry{1008, "接收缓冲区溢出"},
    CommErrorEntry{8000, "Operation not valid while the port is opened"},
    CommErrorEntry{8001, "Timeout value must be greater than zero"},
    CommErrorEntry{8002, "该串口不存在！"},
    CommErrorEntry{8003, "Property available only at run time"},
    CommErrorEntry{8004, "Property is read only at runtime"},
    CommErrorEntry{8005, "串口已被占用"},
    CommErrorEntry{8006, "The device identifier is invalid or unsupported"},
    CommErrorEntry{8007, "The Device 's baud rate is unsupported"},
    CommErrorEntry{8008, "The specified byte size is invalid"},
    CommErrorEntry{8009, "The default parameters are in error"},
    CommErrorEntry{8010, "The hardware is not available (locked by another device)"},
    CommErrorEntry{8011, "The function cannot allocate the queues"},
    CommErrorEntry{8012, "串口还没打开，先选好波特率！"},
    CommErrorEntry{8013, "The device is already open"},
    CommErrorEntry{8014, "Could not enable comm notification"},
    CommErrorEntry{8015, "Could not set comm state"},
    CommErrorEntry{8016, "Could not set comm event mask"},
    CommErrorEntry{8018, "串口尚未打开!"},
    CommErrorEntry{8019, "Device busy"},
    CommErrorEntry{8020, "Error reading comm device"},
    CommErrorEntry{CommError::AccessDenied,
                   "没有权限打开串口 %1。\r\n请把当前用户加入 dialout 组：sudo usermod -aG dialout $USER ，"
                   "然后注销并重新登录。"},
    CommErrorEntry{CommError::WriteFailed, "向串口 %1 写入数据失败，发送已中止。"},
    CommErrorEntry{CommError::WriteStalled,
                   "串口 %1 的数据发送停滞：线路另一端长时间没有接收数据，发送已中止。\r\n请检查连接线和串口设备。"},
    CommErrorEntry{CommError::PortHeld, "串口已被占用：程序 %2（进程号 %3）正在使用 %1。\r\n请先关闭这个程序再发送。"},
};

// Each "%n" once, from left to right, so a value that itself holds a "%" is never taken apart.
QString fill(const QString& text, const QStringList& values)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'%' && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            const int n = text.at(i + 1).digitValue();
            if (n >= 1 && n <= values.size()) {
                out += values.at(n - 1);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

QString commErrorText(int code, const QString& devicePath, const QStringList& details)
{
    for (const CommErrorEntry& entry : kCommErrors) {
        if (entry.code == code)
            return fill(QString::fromUtf8(entry.text), QStringList{devicePath} + details);
    }
    return QString::number(code);
}
