/*
 * Asks one device for its caption report and turns the reply into the operator's text.
 * RequestCaptionReport sends the request and reads the 3-byte header, whose first two bytes give
 * the text length n. It then reads n text bytes plus the 39-byte status record, and returns the
 * raw bytes. FormatCaptionReport checks those lengths against captionReportBlockSize, decodes the
 * text and hands the status slice to the helpers in the anonymous namespace, which turn Status
 * fields into labelled lines ending in CRLF.
 */
#include "device/CaptionReport.h"

#include "common/Prompter.h"
#include "link/BackgroundCode.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"

#include <QStringDecoder>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The status record S[0..38]; every access is inside its 39 bytes.
class Status
{
public:
    explicit Status(QByteArrayView bytes) : m_bytes(bytes) {}
    // Read through quint8, so a byte above 0x7F gives 128..255 rather than a negative value.
    int at(int i) const { return quint8(m_bytes[i]); }
    // Big-endian pair: bytes 0x01 0x2C give 1*256+44 = 300.
    int word(int i) const { return at(i) * 256 + at(i + 1); }

private:
    QByteArrayView m_bytes;
};

QString number(int value)
{
    return QString::number(value);
}

// x is the status word at offset 36. Below 16 it is shown one-based, so 0 shows 1. 0xFFFF yields
// only the two blank lines, and the four fixed codes have their own lines. Otherwise the high byte
// picks a heading and the low byte, plus one, is the number.
QString lastOperationLine(int x)
{
    const QString end = kCrLf + kCrLf;
    if (x < 16)
        return QStringLiteral("最后一次的滚动操作是：发送滚动组合快捷，序号为 ") + number(x + 1) + end;
    switch (x) {
    case 0xFFFF: return end;
    case 0x8000: return QStringLiteral("最后一次的滚动操作是：刷新发送滚动信息，使用设备内置大号字库") + end;
    case 0x8100: return QStringLiteral("最后一次的滚动操作是：刷新发送滚动信息，使用设备内置小号字库") + end;
    case 0x8200: return QStringLiteral("最后一次的滚动操作是：追加发送滚动信息，使用设备内置大号字库") + end;
    case 0x8300: return QStringLiteral("最后一次的滚动操作是：追加发送滚动信息，使用设备内置小号字库") + end;
    default: break;
    }
    QString head;
    switch (x >> 8) {
    case 0x84: head = QStringLiteral("最后一次的滚动操作是：刷新发送滚动信息，调用大号图文短信，序号为："); break;
    case 0x85: head = QStringLiteral("最后一次的滚动操作是：刷新发送滚动信息，调用小号图文短信，序号为："); break;
    case 0x86: head = QStringLiteral("最后一次的滚动操作是：追加发送滚动信息，追加大号图文短信，序号为："); break;
    case 0x87: head = QStringLiteral("最后一次的滚动操作是：追加发送滚动信息，追加小号图文短信，序号为："); break;
    // Any other high byte gives an empty string, so the report goes straight on to the text,
    // without the blank lines.
    default: return QString();
    }
    // For example, 0x8503 takes the 0x85 heading and shows 3+1 = 4.
    return head + number((x & 0xFF) + 1) + end;
}

// The stored text, two bytes a character, high byte first; a last odd byte is not a character.
// Each pair is decoded on its own, so a pair the code page does not know costs only itself.
QString storedText(QByteArrayView bytes)
{
    // Stateless, so no bytes of one pair carry over into the next decode. If this Qt build has no
    // GBK codec, every pair becomes '?'.
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QString text;
    // The i+1 bound stops before a lone trailing byte, so 5 bytes give two characters.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += decoder.isValid() ? QString(decoder.decode(bytes.sliced(i, 2))) : QString(QChar(u'?'));
    return text;
}

QString scrollCountLine(int code)
{
    const QString head = QStringLiteral("滚动次数：");
    // Codes up to 21 show code-1, so 21 shows 20. Codes 22..25 map to fixed counts, and anything
    // higher shows the endless wording.
    if (code <= 21)
        return head + number(code - 1);
    switch (code) {
    case 22: return head + QStringLiteral("30");
    case 23: return head + QStringLiteral("40");
    case 24: return head + QStringLiteral("50");
    case 25: return head + QStringLiteral("100");
    default: return head + QStringLiteral("不停滚动");
    }
}

// The first matching remark wins: zero seconds, then endless scrolling, then the interval flag
// off. Otherwise the line carries no remark.
QString intervalLine(int seconds, bool endless, bool intervalOn)
{
    QString line = QStringLiteral("滚动间歇时间：") + number(seconds) + QStringLiteral("秒");
    if (seconds == 0)
        line += QStringLiteral("，间歇功能无效");
    else if (endless)
        line += QStringLiteral("，但由于滚动次数设置了不停滚动，所以间歇功能无效");
    else if (!intervalOn)
        line += QStringLiteral("，但现已被取消了间歇功能");
    return line + kCrLf;
}

QString brightnessWord(int level)
{
    switch (level) {
    case 0: return QStringLiteral("最亮");
    case 1: return QStringLiteral("较亮");
    case 2: return QStringLiteral("较暗");
    case 3: return QStringLiteral("最暗");
    // Only 0..3 have words; parameterBlock drops the brightness line when the word is empty.
    default: return QString();
    }
}

QString displayItemsLine(int items)
{
    static const char16_t* const kLines[8] = {
        u"字幕显示项：全部关闭",
        u"字幕显示项：仅显示滚动",
        u"字幕显示项：仅显示静止图文",
        u"字幕显示项：显示滚动，显示静止图文，台标关闭",
        u"字幕显示项：仅显示台标",
        u"字幕显示项：关闭显示静止图文,显示滚动，显示台标",
        u"字幕显示项：关闭滚动显示，显示静止图文，显示台标",
        u"字幕显示项：全部显示",
    };
    // Values outside 0..7 give an empty string, and parameterBlock then leaves the line out.
    return items >= 0 && items < 8 ? QString::fromUtf16(kLines[items]) : QString();
}

QString currentStaticLine(int current, bool staticShown)
{
    // current is status byte 35: 0 has its own line, 1 the temporary picture, and n of 2 or more
    // shows n-1. staticShown comes from bit 1 of byte 7 and picks the wording with or without the
    // "closed" remark.
    if (current == 0)
        return QStringLiteral("当前显示静止图文序号：无可显示信息");
    if (current == 1)
        return staticShown ? QStringLiteral("当前显示静止图文为：临时静止图文信息")
                           : QStringLiteral("当前应该显示的静止图文为：临时静止图文信息，") + QStringLiteral("  但现已关闭显示");
    return staticShown ? QStringLiteral("当前显示静止图文序号：") + number(current - 1)
                       : QStringLiteral("当前应该显示的静止图文序号：") + number(current - 1) + QStringLiteral("  但现已关闭显示");
}

// Bits 0-4 the background, bits 5-6 the brightness; bit 7 set: no brightness line.
struct Attribute
{
    QString background;
    std::optional<QString> brightness;
};

Attribute attribute(int value)
{
    // For example, 0xA3 gives background 0x03 and (0xA3>>5)&3 = 1, but bit 7 is set, so there is
    // no brightness line.
    Attribute a{backgroundReportName(value & 0x1F), std::nullopt};
    if ((value & 0x80) == 0)
        a.brightness = brightnessWord((value >> 5) & 0x03);
    return a;
}

QString parameterBlock(const Status& s)
{
    // Scroll-count codes of 26 and above take the endless wording in scrollCountLine; the same
    // test tells intervalLine that the pause does not apply.
    const bool endless = s.at(0) >= 26;
    QString p = kCrLf + scrollCountLine(s.at(0)) + kCrLf;
    // The interval is the word at bytes 13-14; a nonzero byte 38 counts as the interval being on.
    p += intervalLine(s.word(13), endless, s.at(38) != 0);
    p += QStringLiteral("滚动垂直位置：") + number(s.word(1)) + kCrLf;
    if (const QString word = brightnessWord(s.at(3)); !word.isEmpty())
        p += QStringLiteral("字符亮度：") + word + kCrLf;
    p += QStringLiteral("滚动背景条效果：") + backgroundReportName(s.at(4)) + kCrLf;
    p += QStringLiteral("滚动背景条上端高度：") + number(s.at(5)) + kCrLf;
    p += QStringLiteral("滚动背景条下端高度：") + number(s.at(6)) + kCrLf;
    if (const QString items = displayItemsLine(s.at(7)); !items.isEmpty())
        p += items + kCrLf;
    p += QStringLiteral("滚动速度：") + number(s.at(8)) + kCrLf;
    // Integer division by five: 23 shows 4.
    p += QStringLiteral("滚动条水平偏移：") + number(s.at(9) / 5) + kCrLf + kCrLf;

    // Stored indices are zero-based and shown one-based, so 0 shows 1.
    p += QStringLiteral("开机显示静止图文序号：") + number(s.at(17) + 1) + kCrLf;
    p += currentStaticLine(s.at(35), (s.at(7) & 0x02) != 0) + kCrLf;
    const int bootSeconds = s.word(19);
    p += QStringLiteral("开机显示静止图文时间：") +
         (bootSeconds == 0 ? QStringLiteral("保持显示") : number(bootSeconds) + QStringLiteral("秒")) + kCrLf;
    p += QStringLiteral("开机滚动组合快捷序号：") + number(s.at(18) + 1) + kCrLf + kCrLf;

    // A logo of 481 lines or more is none: the devices keep that height when no logo is stored.
    const int logoHeight = s.word(22);
    // The width is byte 21 in units of 8, so 40 shows 320.
    p += (logoHeight >= 481 ? QStringLiteral("台标图文尺寸：无效")
                            : QStringLiteral("台标图文尺寸：") + number(s.at(21) * 8) + QStringLiteral(" x ") +
                                  number(logoHeight)) +
         kCrLf;
    p += QStringLiteral("台标水平偏移：") + number(s.at(24)) + kCrLf;
    p += QStringLiteral("台标图文垂直位置：") + number(s.word(25)) + kCrLf;
    const Attribute logo = attribute(s.at(27));
    p += QStringLiteral("台标图文背景效果：") + logo.background + kCrLf;
    if (logo.brightness)
        p += QStringLiteral("台标亮度：") + *logo.brightness + kCrLf + kCrLf;

    p += QStringLiteral("静止图文尺寸：") + number(s.at(28) * 8) + QStringLiteral(" x ") + number(s.word(29)) + kCrLf;
    p += QStringLiteral("静止图文水平偏移：") + number(s.at(31)) + kCrLf;
    p += QStringLiteral("静止图文垂直位置：") + number(s.word(32)) + kCrLf;
    const Attribute picture = attribute(s.at(34));
    p += QStringLiteral("静止图文背景效果：") + picture.background + kCrLf;
    if (picture.brightness)
        p += QStringLiteral("静止图文亮度：") + *picture.brightness + kCrLf;
    return p;
}

} // namespace

QByteArray captionReportRequest(quint8 address)
{
    return CommandFrame::build(address, CommandClass::CaptionInfo, {0xFE});
}

// For example, header 01 2C 00 gives 300 + 39 = 339. The bytes are read unsigned, so n ranges
// 0..65535.
int captionReportBlockSize(QByteArrayView header)
{
    if (header.size() != kReportHeaderSize)
        return -1;
    return quint8(header[0]) * 256 + quint8(header[1]) + kReportStatusSize;
}

std::optional<QString> FormatCaptionReport(const QString& addressText, QByteArrayView header, QByteArrayView block)
{
    const int blockSize = captionReportBlockSize(header);
    // The status slice is taken right after the n text bytes, not at the block's end, so trailing
    // extra bytes are never read.
    if (blockSize < 0 || block.size() < blockSize)
        return std::nullopt;
    const int n = blockSize - kReportStatusSize;
    const Status status(block.sliced(n, kReportStatusSize));

    QString text;
    // Header byte 2 picks the font line. Any other value drops both label lines and leaves the
    // bare text.
    switch (quint8(header[2])) {
    case 0: text = QStringLiteral("滚动字体尺寸：大号") + kCrLf + QStringLiteral("滚动信息："); break;
    case 1: text = QStringLiteral("滚动字体尺寸：小号") + kCrLf + QStringLiteral("滚动信息："); break;
    default: break;
    }
    text += storedText(block.first(n));
    // An odd n counts its last byte as half a character, so 7 shows 3.5.
    text += kCrLf + QStringLiteral("滚动字符总数：") + number(n / 2) + (n % 2 ? QStringLiteral(".5") : QString());

    // Order of the report: heading, last-operation line, text and count, then the parameter block.
    return QStringLiteral("          以下是地址码为 ") + addressText + QStringLiteral(" 的字幕信息") + kCrLf + kCrLf +
           lastOperationLine(status.word(36)) + text + kCrLf + parameterBlock(status);
}

std::optional<CaptionReportReply> RequestCaptionReport(SerialLink& link, Prompter& prompter, quint8 address,
                                                       const std::function<void(int blockBytes)>& beforeBlock)
{
    if (!link.OpenPort())
        return std::nullopt;
    if (!link.WriteBytes(captionReportRequest(address)) || !link.DrainOutput())
        return std::nullopt; // the link has shown the failure and closed the port
    // Closes the port before the message. It is shared by the header and block waits, and yields
    // nullopt for the caller to return.
    const auto noDevice = [&] {
        link.ClosePort();
        prompter.critical(QStringLiteral("指定的设备不存在或没连接，请检查指定地址码是否有误或通信是否正常！"));
        return std::nullopt;
    };
    // An "Err" result means the 3 header bytes did not arrive.
    if (link.ReceiveReply(kReportHeaderSize, 250) == QLatin1String("Err"))
        return noDevice();
    CaptionReportReply reply;
    reply.header = link.LastReplyBytes().left(kReportHeaderSize);
    const int blockSize = captionReportBlockSize(reply.header);
    // The caller learns the block size before the long wait begins.
    if (beforeBlock)
        beforeBlock(blockSize);
    // The time-out restarts with every byte, so a long text is read whole at any line speed; the
    // whole wait stays within twice the block's time on the line and a margin.
    const int boundMs = 2 * link.msOnLine(blockSize) + 2000;
    if (link.ReceiveReply(blockSize, 150, 0, boundMs) == QLatin1String("Err"))
        return link.cancelled() ? std::nullopt : noDevice();
    // Only the promised bytes are kept.
    reply.block = link.LastReplyBytes().left(blockSize);
    link.ClosePort();
    return reply;
}
