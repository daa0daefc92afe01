/*
 * Converts rundown items to and from the texts the database keeps. The kind is stored as a word
 * from kKindWords, and the target, inputs and schedule as compact JSON. The replay JSON nests
 * those JSON texts as strings. The file also maps a RundownTarget to and from the AddressTarget a
 * frame carries. Readers give nullopt for text that is not a JSON object or has an unknown kind,
 * mode or schedule kind, and take defaults for missing fields.
 */
#include "store/RundownItem.h"

#include "store/StoredWords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <array>

namespace {

// In the order of RundownKind.
constexpr std::array<StoredWord, 9> kKindWords{{
    {"scroll-text", u"滚动字幕"},
    {"stored-message", u"图文短信"},
    {"shortcut", u"组合快捷"},
    {"stored-picture", u"预存图片"},
    {"static-builtin-text", u"静止文字"},
    {"static-custom-text", u"自定义字体文字"},
    {"static-picture", u"静止图片"},
    {"temporary-picture", u"临时图片"},
    {"caption-switch", u"字幕开关"},
}};

// Indexed by TargetMode's value: targetToJson looks up the word by the enum's value, and
// targetFromJson turns the index back into the enum.
constexpr std::array<const char*, 3> kTargetModes{"broadcast", "address", "queue"};

// Each input once: its JSON key and its member.
constexpr std::array<std::pair<const char*, QString RundownInputs::*>, 3> kTextInputs{{
    {"text", &RundownInputs::text},
    {"fontFamily", &RundownInputs::fontFamily},
    {"picturePath", &RundownInputs::picturePath},
}};
// Writing and reading both walk these tables, so a new input field needs only one entry here and
// both directions pick it up.
constexpr std::array<std::pair<const char*, int RundownInputs::*>, 12> kNumberInputs{{
    {"autoCloseSeconds", &RundownInputs::autoCloseSeconds},
    {"slot", &RundownInputs::slot},
    {"horizontalOffset", &RundownInputs::horizontalOffset},
    {"x", &RundownInputs::x},
    {"y", &RundownInputs::y},
    {"background", &RundownInputs::background},
    {"brightness", &RundownInputs::brightness},
    {"lineSpacing", &RundownInputs::lineSpacing},
    {"dotSize", &RundownInputs::dotSize},
    {"shift", &RundownInputs::shift},
    {"extraHeight", &RundownInputs::extraHeight},
    {"threshold", &RundownInputs::threshold},
}};
constexpr std::array<std::pair<const char*, bool RundownInputs::*>, 5> kFlagInputs{{
    {"append", &RundownInputs::append},
    {"bootCaption", &RundownInputs::bootCaption},
    {"bold", &RundownInputs::bold},
    {"vertical", &RundownInputs::vertical},
    {"switchOn", &RundownInputs::switchOn},
}};

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// nullopt for a parse error or for a top level that is not an object, such as an array.
std::optional<QJsonObject> objectOf(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Seconds are dropped: 07:30:45 is kept as "07:30".
QString timeText(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

// A missing or invalid time such as "25:00" keeps the fallback.
QTime timeOf(const QJsonValue& value, const QTime& fallback)
{
    const QTime time = QTime::fromString(value.toString(), QStringLiteral("HH:mm"));
    return time.isValid() ? time : fallback;
}

} // namespace

AddressTarget addressTargetOf(const RundownTarget& target)
{
    AddressTarget to;
    switch (target.mode) {
    case TargetMode::Broadcast: break;
    case TargetMode::Address: to.target = quint8(target.address); break;
    case TargetMode::Queue:
        to.queueCount = quint8(target.queue.size());
        for (int address : target.queue)
            to.queue.append(char(address));
        break;
    }
    return to;
}

RundownTarget rundownTargetOf(const AddressTarget& to)
{
    RundownTarget target;
    // A queue wins over a single address, and 0xFF with no queue reads back as Broadcast.
    if (to.queueCount > 0) {
        target.mode = TargetMode::Queue;
        for (char address : to.queue)
            target.queue.append(quint8(address));
    } else if (to.target != 0xFF) {
        target.mode = TargetMode::Address;
        target.address = to.target;
    }
    return target;
}

QString targetText(const RundownTarget& target)
{
    // Goes through AddressTarget, so the history and the frame share one naming.
    return targetText(addressTargetOf(target));
}

QString rundownKindKey(RundownKind kind)
{
    return wordKey(kKindWords, kind);
}

std::optional<RundownKind> rundownKindFromKey(const QString& key)
{
    return wordValue<RundownKind>(kKindWords, key);
}

QString rundownKindText(RundownKind kind)
{
    return wordText(kKindWords, kind);
}

QString targetToJson(const RundownTarget& target)
{
    // The address is written only in Address mode and the queue only in Queue mode.
    QJsonObject object{{QStringLiteral("mode"), QLatin1String(kTargetModes[size_t(target.mode)])}};
    if (target.mode == TargetMode::Address)
        object.insert(QStringLiteral("address"), target.address);
    if (target.mode == TargetMode::Queue) {
        QJsonArray queue;
        for (int address : target.queue)
            queue.append(address);
        object.insert(QStringLiteral("queue"), queue);
    }
    return compact(object);
}

std::optional<RundownTarget> targetFromJson(const QString& json)
{
    const std::optional<QJsonObject> object = objectOf(json);
    if (!object)
        return std::nullopt;
    RundownTarget target;
    const QString mode = object->value(QStringLiteral("mode")).toString();
    bool known = false;
    // The mode words are distinct, so at most one matches even though the loop runs on.
    for (size_t i = 0; i < kTargetModes.size(); ++i) {
        if (mode == QLatin1String(kTargetModes[i])) {
            target.mode = TargetMode(i);
            known = true;
        }
    }
    if (!known)
        return std::nullopt;
    // Read whatever the mode; a missing address gives 0 and a missing queue gives an empty list.
    target.address = object->value(QStringLiteral("address")).toInt();
    for (const QJsonValue& address : object->value(QStringLiteral("queue")).toArray())
        target.queue.append(address.toInt());
    return target;
}

QString inputsToJson(const RundownInputs& inputs)
{
    QJsonObject object;
    for (const auto& [key, member] : kTextInputs)
        object.insert(QLatin1String(key), inputs.*member);
    for (const auto& [key, member] : kNumberInputs)
        object.insert(QLatin1String(key), inputs.*member);
    for (const auto& [key, member] : kFlagInputs)
        object.insert(QLatin1String(key), inputs.*member);
    // Only "small" reads back as Small; any other word or a missing size reads as Large.
    object.insert(QStringLiteral("size"), inputs.size == CaptionSize::Small ? QStringLiteral("small")
                                                                            : QStringLiteral("large"));
    return compact(object);
}

RundownInputs inputsFromJson(const QString& json)
{
    RundownInputs inputs;
    // Broken JSON gives every default instead of failing, unlike the target and the schedule.
    const QJsonObject object = objectOf(json).value_or(QJsonObject());
    for (const auto& [key, member] : kTextInputs)
        inputs.*member = object.value(QLatin1String(key)).toString(inputs.*member);
    for (const auto& [key, member] : kNumberInputs)
        inputs.*member = object.value(QLatin1String(key)).toInt(inputs.*member);
    for (const auto& [key, member] : kFlagInputs)
        inputs.*member = object.value(QLatin1String(key)).toBool(inputs.*member);
    inputs.size = object.value(QStringLiteral("size")).toString() == QLatin1String("small") ? CaptionSize::Small
                                                                                          : CaptionSize::Large;
    return inputs;
}

QString scheduleToJson(const Schedule& schedule)
{
    // The weekdays are kept as the bits of Weekdays.
    QJsonObject object{{QStringLiteral("days"), schedule.days.bits()}};
    if (schedule.kind == ScheduleKind::AtTime) {
        object.insert(QStringLiteral("kind"), QStringLiteral("at"));
        object.insert(QStringLiteral("at"), timeText(schedule.at));
    } else {
        object.insert(QStringLiteral("kind"), QStringLiteral("interval"));
        object.insert(QStringLiteral("everyMinutes"), schedule.everyMinutes);
        object.insert(QStringLiteral("from"), timeText(schedule.from));
        object.insert(QStringLiteral("to"), timeText(schedule.to));
    }
    // until is written only when set; on reading, an invalid or missing date leaves it unset.
    if (schedule.until)
        object.insert(QStringLiteral("until"), schedule.until->toString(Qt::ISODate));
    return compact(object);
}

std::optional<Schedule> scheduleFromJson(const QString& json)
{
    const std::optional<QJsonObject> object = objectOf(json);
    if (!object)
        return std::nullopt;
    Schedule schedule;
    const QString kind = object->value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("at")) {
        schedule.kind = ScheduleKind::AtTime;
        schedule.at = timeOf(object->value(QStringLiteral("at")), schedule.at);
    } else if (kind == QLatin1String("interval")) {
        schedule.kind = ScheduleKind::Interval;
        schedule.everyMinutes = object->value(QStringLiteral("everyMinutes")).toInt(schedule.everyMinutes);
        schedule.from = timeOf(object->value(QStringLiteral("from")), schedule.from);
        schedule.to = timeOf(object->value(QStringLiteral("to")), schedule.to);
    } else {
        return std::nullopt;
    }
    // Missing days read as every day.
    schedule.days = Weekdays::fromBits(object->value(QStringLiteral("days")).toInt(Weekdays::all().bits()));
    const QDate until = QDate::fromString(object->value(QStringLiteral("until")).toString(), Qt::ISODate);
    if (until.isValid())
        schedule.until = until;
    return schedule;
}

QString replayToJson(const RundownItem& item)
{
    // The target and inputs are stored as JSON strings inside this object, so replayFromJson
    // parses each of them a second time.
    return compact(QJsonObject{{QStringLiteral("kind"), rundownKindKey(item.kind)},
                               {QStringLiteral("label"), item.label},
                               {QStringLiteral("target"), targetToJson(item.target)},
                               {QStringLiteral("inputs"), inputsToJson(item.inputs)}});
}

std::optional<RundownItem> replayFromJson(const QString& json)
{
    const std::optional<QJsonObject> object = objectOf(json);
    if (!object)
        return std::nullopt;
    const std::optional<RundownKind> kind = rundownKindFromKey(object->value(QStringLiteral("kind")).toString());
    const std::optional<RundownTarget> target = targetFromJson(object->value(QStringLiteral("target")).toString());
    // An unknown kind or an unreadable target gives nothing; the inputs cannot fail and fall back
    // to defaults.
    if (!kind || !target)
        return std::nullopt;
    // The id, position, schedule and last times keep their defaults, since the replay does not
    // carry them.
    RundownItem item;
    item.kind = *kind;
    item.label = object->value(QStringLiteral("label")).toString();
    item.target = *target;
    item.inputs = inputsFromJson(object->value(QStringLiteral("inputs")).toString());
    return item;
}
