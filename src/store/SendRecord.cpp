/*
 * Maps send sources and outcomes to the keys the database stores and to the operator's Chinese
 * names, through the StoredWords helpers over two constant tables. It also turns history times
 * into and out of fixed-width UTC text and gives the history columns their titles.
 */
#include "store/SendRecord.h"

#include "store/StoredWords.h"

#include <QTimeZone>

#include <array>

namespace {

// Each entry pairs the key the database keeps with the operator's name for one value.
constexpr std::array<StoredWord, 4> kSourceWords{{
    {"operator", u"操作员"},
    {"rundown", u"节目单"},
    {"schedule", u"定时"},
    {"network", u"网络"},
}};

constexpr std::array<StoredWord, 6> kOutcomeWords{{
    {"confirmed", u"已确认"},
    {"unconfirmed", u"设备不回复确认"},
    {"failed", u"失败"},
    {"refused", u"被拒绝"},
    {"cancelled", u"已取消"},
    {"missed", u"错过未发送"},
}};

} // namespace

QString sourceKey(SendSource source)
{
    return wordKey(kSourceWords, source);
}

std::optional<SendSource> sourceFromKey(const QString& key)
{
    return wordValue<SendSource>(kSourceWords, key);
}

QString sourceText(SendSource source)
{
    return wordText(kSourceWords, source);
}

QString outcomeKey(SendOutcome outcome)
{
    return wordKey(kOutcomeWords, outcome);
}

std::optional<SendOutcome> outcomeFromKey(const QString& key)
{
    return wordValue<SendOutcome>(kOutcomeWords, key);
}

QString outcomeText(SendOutcome outcome)
{
    return wordText(kOutcomeWords, outcome);
}

QString historyTimeText(const QDateTime& at)
{
    // Converting to UTC first lets times from any zone compare as text; zzz pads milliseconds to
    // three digits, keeping the width fixed.
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QDateTime historyTimeFromText(const QString& text)
{
    // An unparsable text comes back as the invalid QDateTime itself, so callers test isValid.
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    return at.isValid() ? at.toUTC() : at;
}

QString historyColumnTitle(HistoryColumn column)
{
    // One title per HistoryColumn, indexed by the enum's value, so the order here must follow the
    // enum's order.
    static const std::array<const char16_t*, kHistoryColumnCount> titles{
        u"时间", u"来源", u"命令", u"目标", u"串口", u"设备", u"波特率", u"字节数", u"结果", u"内容", u"错误"};
    return QString::fromUtf16(titles[size_t(column)]);
}
