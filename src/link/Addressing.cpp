/*
 * Turns the chosen address mode into an AddressTarget and sends a frame to it. ResolveAddress
 * checks everything before the port is touched: Broadcast keeps the default target 0xFF, Specific
 * parses the field, and Queue builds three-digit groups from the checked entries, checks each
 * entry, and unpacks the groups into one byte per address. SendAddressed then writes the frame
 * and, for a queue, the queue bytes as a second write; targetText names the result for the status
 * line.
 */
#include "link/Addressing.h"

#include "common/Prompter.h"
#include "common/TextFile.h"
#include "link/SerialLink.h"

#include <QStringList>

#include <cmath>

QString BuildQueueString(const QList<AddressEntry>& entries)
{
    QString queue;
    for (const AddressEntry& entry : entries) {
        if (!entry.checked)
            continue;
        // Text that is not a whole number gives 0 here and gets two zeros too; "7" becomes "007",
        // "45" "045", "200" stays.
        const int number = entry.text.trimmed().toInt();
        QString text = entry.text.trimmed();
        if (number < 10)
            text.prepend(QLatin1String("00"));
        else if (number < 100)
            text.prepend(QLatin1Char('0'));
        queue += text;
    }
    return queue;
}

std::optional<int> parseAddressText(const QString& text)
{
    const std::optional<qint64> value = TextFile::parseRounded(text);
    if (!value || *value < 0 || *value > 255)
        return std::nullopt;
    return int(*value);
}

std::optional<int> parseListAddress(const QString& text)
{
    const std::optional<double> value = TextFile::parseDecimal(text);
    // Comparing with floor refuses fractions: "12.0" passes, "12.5" does not.
    if (!value || *value < 0 || *value > 254 || *value != std::floor(*value))
        return std::nullopt;
    return int(*value);
}

std::optional<AddressTarget> ResolveAddress(AddressMode mode, const QString& specificAddress,
                                            const QList<AddressEntry>& entries, Prompter& prompter)
{
    AddressTarget target;
    switch (mode) {
    case AddressMode::Broadcast:
        return target;
    case AddressMode::Queue: {
        const QString queue = BuildQueueString(entries);
        if (queue.isEmpty()) {
            prompter.critical(
                QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！"));
            return std::nullopt;
        }
        // A record loaded from an old address file may name no device ("-1", "1.5"); its three-digit
        // group would shift every address after it.
        for (const AddressEntry& entry : entries) {
            // Each checked entry is checked before any group is unpacked, so no target is built
            // from text that names no device.
            if (entry.checked && !parseListAddress(entry.text)) {
                prompter.critical(QStringLiteral("地址列表中选中的地址码“%1”无效，地址码必须为0-254的整数，请修改后再发送！")
                                      .arg(entry.text),
                                  QStringLiteral("错误"));
                return std::nullopt;
            }
        }
        const qsizetype count = queue.size() / 3;
        // The count goes out in one byte: 256 checked addresses make 768 characters, count 256,
        // and are refused.
        if (count > 255 || queue.size() % 3 != 0) {
            prompter.critical(QStringLiteral("地址队列最多只能选择255个地址，请减少选中的地址！"),
                              QStringLiteral("错误"));
            return std::nullopt;
        }
        target.queueCount = quint8(count);
        for (qsizetype i = 0; i < count; ++i)
            target.queue.append(char(queue.mid(3 * i, 3).toInt()));
        return target;
    }
    case AddressMode::Specific: {
        const std::optional<int> address = parseAddressText(specificAddress);
        if (!address) {
            const bool tooLarge = specificAddress.trimmed().toDouble() > 255;
            prompter.critical(tooLarge ? QStringLiteral("地址码不能大于255")
                                       : QStringLiteral("地址码必须为0-255的十进制数"),
                              QStringLiteral("错误"));
            return std::nullopt;
        }
        target.target = quint8(*address);
        return target;
    }
    }
    return std::nullopt;
}

QList<QByteArray> addressedWrites(const QByteArray& frame, const AddressTarget& target)
{
    // Without a queue the frame is the only write.
    if (target.queueCount == 0)
        return {frame};
    return {frame, target.queue};
}

bool SendAddressed(SerialLink& link, const QByteArray& frame, const AddressTarget& target)
{
    if (!link.OpenPort())
        return false;
    bool ok = true;
    for (const QByteArray& write : addressedWrites(frame, target))
        ok = ok && link.WriteBytes(write) && link.DrainOutput();
    link.ClosePort();
    return ok;
}

QString targetText(const AddressTarget& target)
{
    if (target.queueCount > 0) {
        QStringList addresses;
        // Cast to quint8 so an address such as 200 prints as 200 even where char is signed.
        for (char a : target.queue)
            addresses.append(QString::number(quint8(a)));
        return QStringLiteral("地址队列：") + addresses.join(QLatin1Char(' '));
    }
    // 0xFF is the broadcast target, so a specific address of 255 is also named broadcast.
    if (target.target == 0xFF)
        return QStringLiteral("广播");
    return QStringLiteral("地址 %1").arg(target.target);
}
