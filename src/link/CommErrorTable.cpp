/*
 * Turns a comm-error code into the message the operator sees by a linear search of a fixed table
 * of UTF-8 texts. commErrorText hands the table text to fill with the device path as the first
 * value and the caller's details after it, so "%1" is the path and "%2" onward are the details. A
 * code the table lacks comes back as its decimal number. Texts without any "%n" pass through fill
 * unchanged.
 */
#include "link/CommErrorTable.h"

#include <array>

namespace {

struct CommErrorEntry
{
    int code;
    const char* text;
};

// Searched front to back, so if a code appeared twice the first entry would win; the CommError
// constants and the classic numbers share this one table.
constexpr std::array kCommErrors{
    CommErrorEntry{1, "发送字符"},
    CommErrorEntry{7, "EOF"},
    CommErrorEntry{1006, "端口溢出"},
    CommErrorEntry{1008, "接收缓冲区溢出"},
    CommErrorEntry{8000, "Operation not valid while the port is opened"},
    CommErrorEntry{8001, "Timeout value must be greater than zero"},
    // The open errors name the device node: COMn says nothing of which adapter was missing.
    CommErrorEntry{8002, "该串口不存在！\r\n找不到设备 %1，请检查它是否已插好。"},
    CommErrorEntry{8003, "Property available only at run time"},
    CommErrorEntry{8004, "Property is read only at runtime"},
    CommErrorEntry{8005, "串口已被占用\r\n设备 %1 正被另一个程序使用。"},
    CommErrorEntry{8006, "The device identifier is invalid or unsupported\r\n设备：%1"},
    CommErrorEntry{8007, "The Device 's baud rate is unsupported\r\n设备：%1"},
    CommErrorEntry{8008, "The specified byte size is invalid"},
    CommErrorEntry{8009, "The default parameters are in error"},
    CommErrorEntry{8010, "The hardware is not available (locked by another device)\r\n设备：%1"},
    CommErrorEntry{8011, "The function cannot allocate the queues"},
    CommErrorEntry{8012, "串口还没打开，先选好波特率！"},
    CommErrorEntry{8013, "The device is already open"},
    CommErrorEntry{8014, "Could not enable comm notification"},
    CommErrorEntry{8015, "Could not set comm state\r\n设备：%1"},
    CommErrorEntry{8016, "Could not set comm event mask"},
    CommErrorEntry{8018, "串口尚未打开!"},
    CommErrorEntry{8019, "Device busy"},
    CommErrorEntry{8020, "Error reading comm device"},
    CommErrorEntry{CommError::AccessDenied,
                   "没有权限打开串口 %1。\r\n请把当前用户加入 %2 组：sudo usermod -aG %2 $USER ，"
                   "然后注销并重新登录。"},
    CommErrorEntry{CommError::WriteFailed, "向串口 %1 写入数据失败，发送已中止。"},
    CommErrorEntry{CommError::WriteStalled,
                   "串口 %1 的数据发送停滞：线路另一端长时间没有接收数据，发送已中止。\r\n请检查连接线和串口设备。"},
    CommErrorEntry{CommError::PortHeld, "串口已被占用：程序 %2（进程号 %3）正在使用 %1。\r\n请先关闭这个程序再发送。"},
    CommErrorEntry{CommError::NetworkAddressBad,
                   "网络串口地址 %1 写法不对。\r\n应写成 tcp://主机:端口 或 rfc2217://主机:端口。"},
    CommErrorEntry{CommError::HostUnknown, "找不到网络串口服务器 %1：主机名无法解析。\r\n请检查主机名和网络设置。"},
    CommErrorEntry{CommError::ConnectRefused,
                   "网络串口服务器拒绝连接 %1。\r\n请检查端口号，以及服务器上的串口服务是否已启动、是否已被别人连接。"},
    CommErrorEntry{CommError::ConnectTimedOut,
                   "连接网络串口服务器 %1 超时。\r\n请检查服务器是否开机、地址是否正确、网络是否连通。"},
    CommErrorEntry{CommError::ConnectionDropped,
                   "与网络串口服务器 %1 的连接已断开，发送已中止。\r\n请检查网络连接和服务器，然后重新发送。"},
    CommErrorEntry{CommError::ServerSilent,
                   "网络串口服务器 %1 没有确认串口设置（波特率、数据位、校验、停止位）。\r\n"
                   "请确认服务器的这个端口工作在 RFC 2217 模式；只转发数据的端口请写成 tcp://主机:端口。"},
    CommErrorEntry{CommError::RemoteSpeedFixed,
                   "%1 是只转发数据的网络串口，线路速率由服务器设定，本程序无法修改远端的波特率。\r\n"
                   "没有发送修改设备波特率的命令。请在服务器上修改速率，或改用 rfc2217:// 地址。"},
    CommErrorEntry{CommError::AccessDeniedOwnerOnly,
                   "没有权限打开串口 %1。\r\n这个设备只允许用户 %2 读写，请让系统管理员修改它的权限"
                   "（例如用 udev 规则把它交给 dialout 组）。"},
};

// Each "%n" once, from left to right, so a value that itself holds a "%" is never taken apart.
QString fill(const QString& text, const QStringList& values)
{
    QString out;
    out.reserve(text.size());
    // Copies the text one character at a time, swapping a "%" and the single digit after it for a
    // value; "%12" is "%1" followed by a literal "2".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'%' && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            const int n = text.at(i + 1).digitValue();
            // "%0", or a number past the values given, is copied as it stands: PortHeld filled
            // with only a path still shows "%2" and "%3".
            if (n >= 1 && n <= values.size()) {
                out += values.at(n - 1);
                // Skips the digit already used, so the loop resumes after the placeholder and the
                // inserted value is never scanned again.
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
    // An unknown code, say 9999, gives the text "9999".
    return QString::number(code);
}
