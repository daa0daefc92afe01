#include "store/SendRecord.h"

#include <QTimeZone>

#include <array>

namespace {

struct Words
{
    const char* key;
    const char16_t* text;
};

constexpr std::array<Words, 4> kSourceWords{{
    {"operator", u"操作员"},
    {"rundown", u"节目单"},
    {"schedule", u"定时"},
    {"network", u"网络"},
}};

constexpr std::array<Words, 6> kOutcomeWords{{
    {"confirmed", u"已确认"},
    {"unconfirmed", u"设备不回复确认"},
    {"failed", u"失败"},
    {"refused", u"被拒绝"},
    {"cancelled", u"已取消"},
    {"missed", u"错过未发送"},
}};

template <size_t N>
std::optional<int> indexOfKey(const std::array<Words, N>& words, const QString& key)
{
    for (size_t i = 0; i < N; ++i) {
        if (key == QLatin1String(words[i].key))
            return int(i);
    }
    return std::nullopt;
}

} // namespace

QString sourceKey(SendSource source)
{
    return QLatin1String(kSourceWords[size_t(source)].key);
}

std::optional<SendSource> sourceFromKey(const QString& key)
{
    const std::optional<int> index = indexOfKey(kSourceWords, key);
    return index ? std::optional(SendSource(*index)) : std::nullopt;
}

QString sourceText(SendSource source)
{
    return QString::fromUtf16(kSourceWords[size_t(source)].text);
}

QString outcomeKey(SendOutcome outcome)
{
    return QLatin1String(kOutcomeWords[size_t(outcome)].key);
}

std::optional<SendOutcome> outcomeFromKey(const QString& key)
{
    const std::optional<int> index = indexOfKey(kOutcomeWords, key);
    return index ? std::optional(SendOutcome(*index)) : std::nullopt;
}

QString outcomeText(SendOutcome outcome)
{
    return QString::fromUtf16(kOutcomeWords[size_t(outcome)].text);
}

QString historyTimeText(const QDateTime& at)
{
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QDateTime historyTimeFromText(const QString& text)
{
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    return at.isValid() ? at.toUTC() : at;
}

QString historyColumnTitle(HistoryColumn column)
{
    static const std::array<const char16_t*, kHistoryColumnCount> titles{
        u"时间", u"来源", u"命令", u"目标", u"串口", u"设备", u"波特率", u"字节数", u"结果", u"内容", u"错误"};
    return QString::fromUtf16(titles[size_t(column)]);
}
