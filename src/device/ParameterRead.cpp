/*
 * Finds the speed and address of a single connected device by trying each rate in kBaudRates in
 * turn. At each rate the port is reopened and a broadcast address query is sent; the first
 * one-byte answer gives both the rate and the address. The version is then asked for at that rate.
 * The hooks let the caller follow the trials, stop between rates, adopt the found rate and show
 * the address. finished runs once on every path after the operator confirms.
 */
#include "device/ParameterRead.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "link/BaudCode.h"
#include "link/CommandFrame.h"
#include "link/SerialLink.h"

namespace {

constexpr int kReplyTimeoutMs = 450;

QString twoHexDigits(int value)
{
    // Upper case, zero-padded to two digits: 10 gives "0A".
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QByteArray broadcastAddressQuery()
{
    return CommandFrame::build(kBroadcast, CommandClass::AddressQuery, {0x00, 0x00});
}

QByteArray versionQuery()
{
    return CommandFrame::build(kBroadcast, CommandClass::VersionQuery, {0x01, 0x02});
}

ParameterReadResult ReadDeviceParameters(SerialLink& link, Prompter& prompter, Clock& clock, bool portChosen,
                                         const ParameterReadHooks& hooks, const QString& messageTitle)
{
    ParameterReadResult result;
    if (!portChosen) {
        prompter.critical(QStringLiteral("还没选择串口！"));
        result.outcome = ParameterReadOutcome::NoPortChosen;
        return result;
    }
    // The trials need a line whose speed the program sets; a raw network line keeps the server's.
    if (!link.setsLineSpeed()) {
        prompter.critical(QStringLiteral("%1 是只转发数据的网络串口，线路速率由服务器设定，无法逐一试探设备的波特率。\r\n"
                                         "请改用 rfc2217:// 地址，或在服务器上设好速率后直接使用。")
                              .arg(link.devicePath()),
                          QStringLiteral("错误"));
        result.outcome = ParameterReadOutcome::PortFailed;
        return result;
    }
    // Two devices would answer the address query at once and garble each other.
    const MessageRequest confirmOne{QStringLiteral("这个操作将读出设备的波特率、地址码及版本号，不能有多台设备连接\r\n\r\n") +
                                        QString(25, QLatin1Char(' ')) + QStringLiteral("确认只有单台设备连接吗？"),
                                    QString(), MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes};
    if (prompter.message(confirmOne) != MsgAnswer::Yes) {
        result.outcome = ParameterReadOutcome::Declined;
        return result;
    }

    // Saved so every give-up path can put back the settings that were in place before the trials.
    const QString savedSettings = link.settings();
    const auto finish = [&](ParameterReadOutcome outcome) {
        if (hooks.finished)
            hooks.finished();
        result.outcome = outcome;
        return result;
    };
    const auto giveUp = [&](ParameterReadOutcome outcome) {
        link.ClosePort();
        link.setSettings(savedSettings);
        return finish(outcome);
    };

    // b is the baud code: the index into kBaudRates that settingsText turns into line settings.
    for (int b = 0; b < int(kBaudRates.size()); ++b) {
        if (hooks.trying && !hooks.trying(b))
            return giveUp(ParameterReadOutcome::Stopped);
        link.ClosePort();
        link.setSettings(settingsText(b));
        clock.pause(1);
        if (!link.OpenPort())
            return giveUp(ParameterReadOutcome::PortFailed);
        clock.pause(1);
        if (!link.WriteBytes(broadcastAddressQuery()) || !link.DrainOutput())
            return giveUp(ParameterReadOutcome::PortFailed);
        // No answer at this rate, so the next one is tried; giveUp restores the saved settings if
        // none answers.
        if (link.ReceiveReply(1, kReplyTimeoutMs) == QLatin1String("Err"))
            continue;

        result.baudCode = b;
        result.address = quint8(link.LastReplyBytes().at(0));
        if (hooks.adoptBaud)
            hooks.adoptBaud(b);
        clock.pause(50);
        const QString address = QString::number(result.address);
        if (hooks.setAddress)
            hooks.setAddress(address);
        // From here on savedSettings is not restored: the link keeps the settings of the rate
        // found.
        if (!link.OpenPort()) {
            link.ClosePort();
            return finish(ParameterReadOutcome::PortFailed);
        }
        // No drain: the answer may start while the query is still leaving the port.
        if (!link.WriteBytes(versionQuery())) {
            link.ClosePort();
            return finish(ParameterReadOutcome::PortFailed);
        }
        const QString version = link.ReceiveReply(1, kReplyTimeoutMs);
        link.ClosePort();
        // finish runs the hook and records Found; a missing version reply then replaces the
        // outcome with NoVersion.
        finish(ParameterReadOutcome::Found);
        if (version == QLatin1String("Err")) {
            result.outcome = ParameterReadOutcome::NoVersion;
            prompter.inform(QStringLiteral("读取设备版本信息错误，设备可能为早期版本！"), MsgIcon::None, messageTitle);
            return result;
        }
        result.version = quint8(link.LastReplyBytes().at(0));
        // The version byte is shown in hex, so 0x12 shows V12; the rate comes from kBaudRates at
        // the same index b.
        prompter.inform(QStringLiteral("       成功读出!\r\n\r\n版本号：V") + twoHexDigits(result.version) +
                        QStringLiteral("\r\n波特率：") + QString::number(kBaudRates[size_t(b)]) +
                        QStringLiteral(" BPS\r\n地址码：") + address + QStringLiteral(" (十进制)"));
        return result;
    }

    // Reached only when no rate got an answer; the settings are restored before the message.
    giveUp(ParameterReadOutcome::NoAnswer);
    prompter.critical(QStringLiteral("通信错误，请检查通信端口及连接线等是否正确"), QStringLiteral("错误"));
    return result;
}
