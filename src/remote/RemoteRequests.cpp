/*
 * Parses the API's JSON bodies and query values into request structs, returning an ApiError on the
 * first problem found. Each body parser runs objectOf first, then checks its fields in a fixed
 * order, then runs parseTarget. failed and std::get pass an error alternative straight up without
 * further checks. Optional fields that are missing keep the struct's defaults. ApiError::json and
 * historyRowJson give the shapes the server writes back.
 */
#include "remote/RemoteRequests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>

namespace {

// Every shape or type error is a 400 with a shared prefix before the specific reason.
ApiError badRequest(const QString& why)
{
    return ApiError{400, QStringLiteral("请求格式错误：") + why, {}};
}

// The body as one JSON object, or why not.
ApiResult<QJsonObject> objectOf(const QByteArray& body)
{
    // A body that fails to parse and one that parses to an array or scalar get different messages.
    QJsonParseError parsed{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parsed);
    if (parsed.error != QJsonParseError::NoError)
        return badRequest(QStringLiteral("不是有效的 JSON"));
    if (!doc.isObject())
        return badRequest(QStringLiteral("请求体必须是 JSON 对象"));
    return doc.object();
}

// A JSON number that is a whole number (JSON has no integers of its own: 7.0 is 7, 7.5 is not).
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    // Qt reports every JSON number as a double, so this rejects only strings, booleans, null,
    // arrays, objects and absent values.
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Worked example: 7.0 passes as 7, while 7.5 fails because floor gives 7. NaN and infinities
    // fail isfinite. The 1e15 bound keeps the value exactly representable, so the qint64
    // conversion is exact.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 1e15)
        return std::nullopt;
    return qint64(d);
}

std::optional<int> deviceAddress(const QJsonValue& value)
{
    const std::optional<qint64> n = wholeNumber(value);
    // The accepted range is 0 through 254; 255 and negatives are refused.
    if (!n || *n < 0 || *n > 254)
        return std::nullopt;
    return int(*n);
}

template <typename T>
bool failed(const ApiResult<T>& r)
{
    return std::holds_alternative<ApiError>(r);
}

} // namespace

QJsonObject ApiError::json() const
{
    QJsonObject o{{QStringLiteral("error"), error}};
    // The characters key appears only when the error names unshowable characters.
    if (!characters.isEmpty())
        o.insert(QStringLiteral("characters"), QJsonArray::fromStringList(characters));
    return o;
}

ApiResult<AddressTarget> parseTarget(const QJsonValue& value)
{
    // An absent target gives the default AddressTarget, the same value that {"broadcast": true}
    // returns below.
    if (value.isUndefined())
        return AddressTarget{};
    if (!value.isObject())
        return badRequest(QStringLiteral("target 必须是对象"));
    const QJsonObject o = value.toObject();
    // Exactly one key is allowed, so {"address": 1, "queue": [2]} is refused. A single unknown key
    // falls through to the final error.
    if (o.size() != 1)
        return badRequest(QStringLiteral("target 只能是 broadcast、address 或 queue 之一"));
    AddressTarget target;
    if (o.contains(QLatin1String("broadcast"))) {
        // Only the literal true passes; false, "true" and 1 are refused.
        if (o.value(QLatin1String("broadcast")) != QJsonValue(true))
            return badRequest(QStringLiteral("broadcast 只能是 true"));
        return target;
    }
    if (o.contains(QLatin1String("address"))) {
        const std::optional<int> address = deviceAddress(o.value(QLatin1String("address")));
        if (!address)
            return badRequest(QStringLiteral("address 必须是 0-254 的整数"));
        // The narrowing to quint8 cannot lose bits, since deviceAddress already bounded the value
        // to 0-254.
        target.target = quint8(*address);
        return target;
    }
    if (o.contains(QLatin1String("queue"))) {
        const QJsonValue queue = o.value(QLatin1String("queue"));
        if (!queue.isArray())
            return badRequest(QStringLiteral("queue 必须是地址数组"));
        const QJsonArray list = queue.toArray();
        // The frame carries the count in one byte.
        if (list.isEmpty() || list.size() > 255)
            return badRequest(QStringLiteral("queue 必须有 1-255 个地址"));
        for (const QJsonValue& entry : list) {
            const std::optional<int> address = deviceAddress(entry);
            if (!address)
                return badRequest(QStringLiteral("queue 中的地址必须是 0-254 的整数"));
            // Each address becomes one byte, in the order given. Duplicates are kept as they are.
            target.queue.append(char(*address));
        }
        // The count comes from the list's size, so it always matches the bytes appended to queue.
        target.queueCount = quint8(list.size());
        return target;
    }
    return badRequest(QStringLiteral("target 只能是 broadcast、address 或 queue 之一"));
}

ApiResult<CaptionRequest> parseCaptionRequest(const QByteArray& body)
{
    const ApiResult<QJsonObject> parsed = objectOf(body);
    if (failed(parsed))
        return std::get<ApiError>(parsed);
    const QJsonObject& o = std::get<QJsonObject>(parsed);
    CaptionRequest r;
    const QJsonValue text = o.value(QLatin1String("text"));
    // A missing text reads as undefined and is refused. An empty string passes here; its content
    // is checked later by the send path.
    if (!text.isString())
        return badRequest(QStringLiteral("text 必须是文字"));
    r.text = text.toString();

    const QJsonValue font = o.value(QLatin1String("font"));
    if (!font.isUndefined()) {
        // Only the exact lowercase strings match; "Large" or a number is refused. An absent font
        // keeps ScrollLargeFont.
        if (font == QJsonValue(QStringLiteral("large")))
            r.font = SendMode::ScrollLargeFont;
        else if (font == QJsonValue(QStringLiteral("small")))
            r.font = SendMode::ScrollSmallFont;
        else
            return badRequest(QStringLiteral("font 只能是 \"large\" 或 \"small\""));
    }
    const QJsonValue append = o.value(QLatin1String("append"));
    if (!append.isUndefined()) {
        if (!append.isBool())
            return badRequest(QStringLiteral("append 必须是 true 或 false"));
        r.append = append.toBool();
    }
    const QJsonValue seconds = o.value(QLatin1String("autoCloseSeconds"));
    if (!seconds.isUndefined()) {
        // The clamp keeps the later int conversion in range without making a bad value good.
        // Worked example: 5000000 becomes 1000000 and -50 becomes -1, both still for the send
        // panel to judge.
        const std::optional<qint64> n = wholeNumber(seconds);
        if (!n)
            return badRequest(QStringLiteral("autoCloseSeconds 必须是整数"));
        // The range is the send panel's, checked where it checks it; a number far outside it stays
        // far outside.
        r.autoCloseSeconds = int(std::clamp<qint64>(*n, -1, 1000000));
    }
    // The target is parsed last, so a body with both a bad text and a bad target reports the text.
    const ApiResult<AddressTarget> target = parseTarget(o.value(QLatin1String("target")));
    if (failed(target))
        return std::get<ApiError>(target);
    r.target = std::get<AddressTarget>(target);
    return r;
}

ApiResult<SwitchRequest> parseSwitchRequest(const QByteArray& body)
{
    const ApiResult<QJsonObject> parsed = objectOf(body);
    if (failed(parsed))
        return std::get<ApiError>(parsed);
    const QJsonObject& o = std::get<QJsonObject>(parsed);
    // Unlike the caption fields, on has no default: a missing on is refused.
    const QJsonValue on = o.value(QLatin1String("on"));
    if (!on.isBool())
        return badRequest(QStringLiteral("on 必须是 true 或 false"));
    const ApiResult<AddressTarget> target = parseTarget(o.value(QLatin1String("target")));
    if (failed(target))
        return std::get<ApiError>(target);
    return SwitchRequest{on.toBool(), std::get<AddressTarget>(target)};
}

ApiResult<GuestPost> parseGuestPost(const QByteArray& body)
{
    const ApiResult<QJsonObject> parsed = objectOf(body);
    if (failed(parsed))
        return std::get<ApiError>(parsed);
    const QJsonObject& o = std::get<QJsonObject>(parsed);
    const QJsonValue text = o.value(QLatin1String("text"));
    if (!text.isString())
        return badRequest(QStringLiteral("text 必须是文字"));
    const QJsonValue pin = o.value(QLatin1String("pin"));
    // An absent pin reads as an empty string through toString. A pin sent as a number is refused.
    if (!pin.isUndefined() && !pin.isString())
        return badRequest(QStringLiteral("pin 必须是文字"));
    return GuestPost{text.toString(), pin.toString()};
}

ApiResult<int> parseHistoryLimit(const QString& limitText)
{
    // An empty value, as when the query has no limit, means the default of 20.
    if (limitText.isEmpty())
        return 20;
    bool ok = false;
    // toInt fails on anything that is not a plain integer in range. Worked example: "abc" fails to
    // parse, while "0" and "1001" parse but fall outside 1-1000; all three get the same 400.
    const int n = limitText.toInt(&ok);
    if (!ok || n < 1 || n > 1000)
        return badRequest(QStringLiteral("limit 必须是 1-1000 的整数"));
    return n;
}

QJsonObject historyRowJson(const SendRecord& row)
{
    // The time, source and outcome go through historyTimeText, sourceKey and outcomeKey; the other
    // columns are copied as they are.
    return QJsonObject{
        {QStringLiteral("id"), row.id},
        {QStringLiteral("at"), historyTimeText(row.at)},
        {QStringLiteral("source"), sourceKey(row.source)},
        {QStringLiteral("command"), row.command},
        {QStringLiteral("target"), row.target},
        {QStringLiteral("port"), row.port},
        {QStringLiteral("device"), row.device},
        {QStringLiteral("baud"), row.baud},
        {QStringLiteral("bytes"), row.bytes},
        {QStringLiteral("outcome"), outcomeKey(row.outcome)},
        {QStringLiteral("summary"), row.summary},
        {QStringLiteral("error"), row.error},
    };
}
